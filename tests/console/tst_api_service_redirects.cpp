// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "api_service_probe.h"
#include "console_calls.h"
#include "fake_console.h"
#include "fake_stores.h"

#include <QTest>
#include <QUrl>

// A console answer that points elsewhere is an answer that is not 200, handled as
// such; nothing follows it, so the session cookie never leaves the console.
class TestApiServiceRedirects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void redirectIsNotFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("refusal"); // empty: the request gives up quietly
        // Five statuses times three operations give fifteen rows, and the row after the loop makes
        // sixteen. Both POSTs end in a refusal whose fallback text carries the status, for example
        // "登录失败 (307)".
        for (const int status : { 301, 302, 303, 307, 308 }) {
            QTest::addRow("%d sign-in", status)
                << status << "127.0.0.1"
                << "signIn" << signInPath << QStringLiteral("登录失败 (%1)").arg(status);
            QTest::addRow("%d node group", status) << status << "127.0.0.1"
                                                   << "getOrCreateLocalNodeGroup" << nodeGroupPath
                                                   << QStringLiteral("创建本地节点组失败 (%1)").arg(status);
            // The site configuration has no refusal: a status other than 200 yields an empty
            // object, so the expected error text stays empty.
            QTest::addRow("%d site config", status) << status << "127.0.0.1"
                                                    << "getSiteConfig" << sitePath << QString();
        }
        QTest::newRow("302 node group, other host name")
            << 302 << "localhost"
            << "getOrCreateLocalNodeGroup" << nodeGroupPath << QStringLiteral("创建本地节点组失败 (302)");
    }
    void redirectIsNotFollowed()
    {
        QFETCH(int, status);
        QFETCH(QString, host);
        QFETCH(QString, operation);
        QFETCH(QByteArray, path);
        QFETCH(QString, refusal);
        FakePlatform platform;
        // The session is put in the store before the client exists, so that it is held in memory
        // by the time the redirect arrives. Without it the cookie checks at the end would compare
        // nothing.
        platform.credentials->values.insert("auth_cookies", "sid=session-secret");
        FakeConsole console;
        FakeConsole elsewhere;
        QUrl target(elsewhere.url() + QString::fromLatin1(path));
        // Replaces just the host; the port and path still point at the second console.
        target.setHost(host);
        console.script(path,
            { status,
                { "Location: " + target.toEncoded(), "Set-Cookie: sid=from-redirect",
                    "Content-Type: application/json" },
                {} });
        // The second console would answer with a success and a cookie of its own, so a redirect
        // that was followed would change the outcome, the session and the request count there.
        for (const QByteArray &anyPath : { sitePath, signInPath, nodeGroupPath })
            elsewhere.script(anyPath,
                ScriptedAnswer::json(
                    200, R"({"token":"elsewhere","SITE_NAME":"elsewhere"})", { "Set-Cookie: sid=elsewhere" }));
        ApiService api(console.url());
        awaitTask(api.init());

        const Outcome outcome = outcomeOf(run(api, operation));
        // An empty refusal stands for a request that ends without an exception, for which
        // outcomeOf gives the kind "none" and an empty text.
        QCOMPARE(outcome.kind, refusal.isEmpty() ? QStringLiteral("none") : QStringLiteral("api"));
        QCOMPARE(outcome.text, refusal);
        QCOMPARE(console.requestsTo(path).size(), 1);
        // value(0) yields a default request when the list is empty, so building the failure
        // message does no harm when the check passes.
        QVERIFY2(elsewhere.requests().isEmpty(), elsewhere.requests().value(0).raw.constData());
        // The redirect's Set-Cookie counts for nothing: the session stays as it was.
        QCOMPARE(ApiServiceProbe::cookieHeader(api), QStringLiteral("sid=session-secret"));
        QCOMPARE(platform.credentials->values.value("auth_cookies"), QStringLiteral("sid=session-secret"));
    }

    void redirectedSiteConfigIsEmpty()
    {
        FakePlatform platform;
        FakeConsole console;
        FakeConsole elsewhere;
        elsewhere.script(sitePath, ScriptedAnswer::json(200, R"({"SITE_NAME":"elsewhere"})"));
        console.script(sitePath, { 301, { "Location: " + elsewhere.url().toUtf8() + sitePath }, {} });
        ApiService api(console.url());
        // Comparing the dump tells an empty object from a JSON null, which would print as "null".
        QCOMPARE(QByteArray::fromStdString(awaitTask(api.getSiteConfig()).dump()), QByteArray("{}"));
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // A sign-in answered with a redirect that sets a cookie has not signed in:
    // the flow ends at once, and nothing is stored.
    void redirectedSignInStoresNothing()
    {
        FakePlatform platform;
        FakeConsole console;
        // The Location is relative, so following it would lead back to this same console; hence
        // the check on "/welcome" below.
        console.script(signInPath, { 302, { "Location: /welcome", "Set-Cookie: sid=lost; Path=/; HttpOnly" }, {} });
        // Node group creation would succeed if it were reached, so a flow that carried on after
        // the redirect would store a token and fail the last check.
        console.script(nodeGroupPath, ScriptedAnswer::json(200, R"({"token":"t"})"));
        ApiService api(console.url());

        const Outcome outcome = outcomeOf(api.loginAndConfigure(QStringLiteral("a@b.c"), QStringLiteral("p")));
        QCOMPARE(outcome.kind, QStringLiteral("api"));
        QCOMPARE(outcome.text, QStringLiteral("登录失败 (302)"));
        QVERIFY(console.requestsTo("/welcome").isEmpty());
        QVERIFY(console.requestsTo(nodeGroupPath).isEmpty());
        QVERIFY(ApiServiceProbe::cookies(api).isEmpty());
        QVERIFY(platform.credentials->values.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestApiServiceRedirects)
#include "tst_api_service_redirects.moc"
