// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The local node group and the agent heartbeat of the development console.
#include "console_fixture.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using namespace vantrel::devconsole;
using namespace console_test;
using nlohmann::json;

namespace {

// Checks the two kinds of credentials the node endpoints take. A person's session cookie gives
// access to the account's node group, and the token found in that group lets an agent send
// heartbeats. Both tests create an account first and then put its real session or token into the
// row's text, because the rows are built before either exists. Refusals must carry a message as
// well as the right status.
const QRegularExpression &kHex64 = hex64Pattern();

} // namespace

class DevConsoleNodesTest : public QObject, public ConsoleFixture
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(prepare()); }
    void cleanup() { finish(); }

    // The session has to be found by name among other cookies, in any position. It works on the
    // day it is issued and is refused 31 days later; absent, empty and made-up values are refused
    // as well.
    void nodeGroupSession_data()
    {
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<int>("status");
        QTest::newRow("valid session") << "vantrel_session={session}" << 0 << 200;
        QTest::newRow("among other cookies") << "theme=dark; vantrel_session={session}; lang=zh" << 0 << 200;
        QTest::newRow("no cookie") << "" << 0 << 401;
        QTest::newRow("other cookie only") << "theme=dark" << 0 << 401;
        QTest::newRow("empty session") << "vantrel_session=" << 0 << 401;
        QTest::newRow("bogus session") << "vantrel_session=" + QString(64, u'0') << 0 << 401;
        QTest::newRow("expired session") << "vantrel_session={session}" << 31 << 401;
    }
    void nodeGroupSession()
    {
        QFETCH(QString, cookie);
        QFETCH(int, daysLater);
        QFETCH(int, status);
        const std::string session = cookieValue(signUp("hal@example.com", "long enough"));
        QVERIFY(!session.empty());
        cookie.replace(QStringLiteral("{session}"), QString::fromStdString(session));
        // Moves the fixture's clock after the session was issued: 31 days are 744 hours, and 0
        // leaves the time as it was.
        m_clock->advance(std::chrono::hours(24 * daysLater));

        const auto result = nodeGroup(cookie.toStdString());
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status == 200)
            QVERIFY(kHex64.match(QString::fromStdString(bodyOf(result).value("token", ""))).hasMatch());
        else
            QVERIFY(hasMessage(result));
    }

    // Each failing row has a single fault. Rows expecting 401 send a good body with a bad or
    // absent header; rows expecting 400 send a valid token with a bad body. The scheme name may be
    // in any case but must be Bearer. An empty connect_ip list is accepted, an empty node_id is
    // not.
    void heartbeat_data()
    {
        QTest::addColumn<QString>("authorization");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray good = R"({"node_id":"node-1","connect_ip":["192.168.1.20"],"version":"1.0.0"})";
        QTest::newRow("valid token") << "Bearer {token}" << good << 200;
        QTest::newRow("scheme in lower case") << "bearer {token}" << good << 200;
        QTest::newRow("no connect addresses")
            << "Bearer {token}" << QByteArray(R"({"node_id":"n","connect_ip":[],"version":"1"})") << 200;
        QTest::newRow("no header") << "" << good << 401;
        QTest::newRow("bogus token") << "Bearer " + QString(64, u'f') << good << 401;
        QTest::newRow("token without scheme") << "{token}" << good << 401;
        QTest::newRow("basic scheme") << "Basic {token}" << good << 401;
        QTest::newRow("connect_ip not an array")
            << "Bearer {token}" << QByteArray(R"({"node_id":"n","connect_ip":"1.2.3.4","version":"1"})") << 400;
        QTest::newRow("connect_ip with a number")
            << "Bearer {token}" << QByteArray(R"({"node_id":"n","connect_ip":[1],"version":"1"})") << 400;
        QTest::newRow("missing node_id") << "Bearer {token}" << QByteArray(R"({"connect_ip":[],"version":"1"})") << 400;
        QTest::newRow("empty node_id") << "Bearer {token}"
                                       << QByteArray(R"({"node_id":"","connect_ip":[],"version":"1"})") << 400;
    }
    void heartbeat()
    {
        QFETCH(QString, authorization);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // An agent token is reached only through an account: sign-up gives the session, the
        // session gives the node group, and the group holds the token.
        const std::string session = cookieValue(signUp("ida@example.com", "long enough"));
        const std::string token = bodyOf(nodeGroup("vantrel_session=" + session)).value("token", "");
        QVERIFY(!token.empty());
        authorization.replace(QStringLiteral("{token}"), QString::fromStdString(token));

        auto c = client();
        httplib::Headers headers;
        // An empty cell means that no Authorization header is sent at all, which is a different
        // case from a header with an empty value.
        if (!authorization.isEmpty())
            headers.emplace("Authorization", authorization.toStdString());
        const auto result = c.Post("/api/node/heartbeat", headers, body.toStdString(), "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, status);
        // Success is compared as a whole object, so any additional field in the reply would fail
        // the test.
        if (status == 200)
            QCOMPARE(bodyOf(result), json({ { "ok", true } }));
        else
            QVERIFY(hasMessage(result));
    }
};

QTEST_GUILESS_MAIN(DevConsoleNodesTest)
#include "tst_dev_console_nodes.moc"
