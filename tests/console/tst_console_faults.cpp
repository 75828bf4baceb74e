// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// A console that breaks while it answers: the request fails with the client's own
// error, nothing half-read is kept or stored, and the same call works once the
// console is well again.
#include "api_service_probe.h"
#include "console_calls.h"
#include "fake_console.h"
#include "fake_stores.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

const QByteArray signedIn = R"({"user":{"id":1}})";
const QByteArray group = R"({"id":"g","name":"本地节点组","token":"agent-token"})";

} // namespace

class TestConsoleFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resetMidAnswerIsNetworkError_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("site config") << "getSiteConfig" << sitePath;
        QTest::newRow("sign-in") << "signIn" << signInPath;
        QTest::newRow("code sign-in") << "signInWithOtp" << otpSignInPath;
        QTest::newRow("local node group") << "getOrCreateLocalNodeGroup" << nodeGroupPath;
    }
    void resetMidAnswerIsNetworkError()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, path);
        FakePlatform platform;
        FakeConsole console;
        ScriptedAnswer cut
            = ScriptedAnswer::json(200, R"({"SITE_NAME":"站点","token":"agent-token"})", { "Set-Cookie: sid=half" });
        cut.delivery = ScriptedAnswer::Delivery::Reset;
        console.script(path, cut);
        ApiService api(console.url());

        const Outcome outcome = outcomeOf(run(api, operation));
        QCOMPARE(outcome.kind, QStringLiteral("network"));
        QVERIFY2(outcome.text.startsWith(QStringLiteral("无法连接到控制台：")), qPrintable(outcome.text));
        // The header of the cut answer had a cookie: neither kept nor stored.
        QVERIFY(ApiServiceProbe::cookies(api).isEmpty());
        QVERIFY(platform.credentials->values.isEmpty());
    }

    // A fault on the last step of a sign-in flow: the user stays signed out, the
    // cookies of the completed sign-in stay (they are the console's session), and the
    // same flow run again signs in.
    void faultedFlowSignsInOnRetry_data()
    {
        QTest::addColumn<ScriptedAnswer>("fault");
        QTest::addColumn<QString>("kind");
        ScriptedAnswer reset = ScriptedAnswer::json(200, group);
        reset.delivery = ScriptedAnswer::Delivery::Reset;
        QTest::newRow("reset mid-answer") << reset << "network";
        QTest::newRow("no answer") << ScriptedAnswer::stalling() << "network";
        QTest::newRow("garbage") << ScriptedAnswer::json(200, "\x89PNG\r\n\x1a\n\xff\xfe") << "decoding";
        QTest::newRow("not JSON") << ScriptedAnswer::json(200, "<html>OK</html>") << "answer";
        QTest::newRow("html error page") << ScriptedAnswer { 502, { "Content-Type: text/html" },
            "<html>Bad Gateway</html>" } << "api";
        QTest::newRow("endless body") << ScriptedAnswer::endless() << "network";
    }
    void faultedFlowSignsInOnRetry()
    {
        QFETCH(ScriptedAnswer, fault);
        QFETCH(QString, kind);
        FakePlatform platform;
        FakeConsole console;
        console.script(signInPath, ScriptedAnswer::json(200, signedIn, { "Set-Cookie: sid=1" }));
        console.script(nodeGroupPath, fault);
        ApiService api(console.url(), RequestLimits { .idleTimeout = 3s, .maxBodyBytes = 64 * 1024 });
        const auto signIn = [&] { return api.loginAndConfigure(QStringLiteral("a@b.c"), QStringLiteral("pw")); };

        QCOMPARE(outcomeOf(signIn()).kind, kind);
        QVERIFY(!platform.credentials->values.contains(QStringLiteral("token")));
        QVERIFY(!awaitTask(api.hasAuth()));

        console.script(signInPath, ScriptedAnswer::json(200, signedIn, { "Set-Cookie: sid=2" }));
        console.script(nodeGroupPath, ScriptedAnswer::json(200, group));
        QCOMPARE(awaitTask(signIn()), QStringLiteral("agent-token"));
        QCOMPARE(platform.credentials->values.value(QStringLiteral("token")), QStringLiteral("agent-token"));
        QCOMPARE(platform.credentials->values.value(QStringLiteral("auth_cookies")), QStringLiteral("sid=2"));
        QCOMPARE(console.requestsTo(nodeGroupPath).last().headerValues("Cookie"), QList<QByteArray> { "sid=2" });
        QVERIFY(awaitTask(api.hasAuth()));
    }
};

QTEST_GUILESS_MAIN(TestConsoleFaults)
#include "tst_console_faults.moc"
