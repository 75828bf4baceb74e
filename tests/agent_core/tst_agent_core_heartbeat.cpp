// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_core_test_case.h"
#include "agent_core_test_config.h"
#include "console_paths.h"
#include "fake_console.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {
// Runs the agent against a scripted console, or against a loopback port that refuses or never
// answers, and judges it by its status and its log lines. The usual path is to set up the peer,
// note the log offset, start the agent, poll until the expected state is reached and then compare.
// The offset has to be taken before the step under test, so that older lines cannot satisfy a
// search. Rows come from the matching _data slots, and two tests pass a raw answer to the shared
// expectVerdict. StopPhase names the moment at which stopIsPrompt calls stop.
enum class StopPhase { BetweenHeartbeats, WaitingToRetry, RequestHanging };

} // namespace

// Makes the enum known to Qt's meta-type system, through which addColumn and QFETCH store and
// check a column. The macro specialises a Qt template, so it stands at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(StopPhase)

// The heartbeat to the console, the back-off while it fails, and a prompt stop.
class TestAgentCoreHeartbeat : public AgentCoreTestCase {
    Q_OBJECT

private slots:
    // Qt Test runs a _data slot first and then calls the slot of the same name once per row.
    // QFETCH finds a column by its name and type, so both must match the addColumn call.
    void connectsToConsole_data();
    void connectsToConsole();
    void heartbeatCarriesTokenAndBody();
    void losesConnection_data();
    void losesConnection();
    void retryDelayDoublesUpToCap();
    void acceptedHeartbeatResetsRetryDelay();
    void stopIsPrompt_data();
    void stopIsPrompt();
    void keepsItsConnection_data();
    void keepsItsConnection();
    void headerCap_data();
    void headerCap();
    void readsAnswersStrictly_data();
    void readsAnswersStrictly();

private:
    // Starts the agent against a console that gives this answer: connected without
    // a failure, or refused with a line that holds `refusal`.
    void expectVerdict(const QByteArray& answer, bool accepted, const QString& refusal);
};

void TestAgentCoreHeartbeat::connectsToConsole_data()
{
    // Appended to the console's URL before it becomes the server address. With or without the
    // slash, the heartbeat has to arrive at the same scripted path.
    QTest::addColumn<QByteArray>("suffix");
    QTest::newRow("bare address") << QByteArray();
    QTest::newRow("trailing slash") << QByteArray("/");
}

void TestAgentCoreHeartbeat::connectsToConsole()
{
    QFETCH(QByteArray, suffix);
    FakeConsole console(keptAlive);
    console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
    QVERIFY(console.isListening());
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(configFor(console.url().toUtf8() + suffix))).value("status").toString(), "started");

    QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
    QVERIFY(anyContains(logsFrom(before), "已连接到控制台"));
}

void TestAgentCoreHeartbeat::heartbeatCarriesTokenAndBody()
{
    FakeConsole console(keptAlive);
    console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
    QVERIFY(console.isListening());
    QJsonObject config = configFor(console.url().toUtf8());
    config.insert("connect_ip", QJsonArray { "127.0.0.1", "::1" });

    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");

    // Several requests prove the heartbeat repeats while connected.
    QTRY_VERIFY_WITH_TIMEOUT(console.requestsTo(heartbeatPath).size() >= 3, kWaitMs);
    const RecordedRequest request = console.requestsTo(heartbeatPath).last();
    QCOMPARE(request.headerValues("Authorization").value(0), QByteArray("Bearer ") + kToken);
    QCOMPARE(request.headerValues("Content-Type").value(0), QByteArray("application/json"));
    // Compared byte for byte, so key order and the absence of spaces count too. A body built
    // through QJsonObject, which sorts its keys, would put connect_ip first and fail here.
    const QByteArray expectedBody = QByteArray("{\"node_id\":\"") + kNodeId
        + "\",\"connect_ip\":[\"127.0.0.1\",\"::1\"],\"version\":\"" + VANTREL_PROJECT_VERSION + "\"}";
    QCOMPARE(request.body, expectedBody);
}

void TestAgentCoreHeartbeat::losesConnection_data()
{
    QTest::addColumn<bool>("consoleGoesAway");
    QTest::addColumn<QString>("reason");
    // An empty reason skips the last check of the test, so this row asks only for the general
    // failure line.
    QTest::newRow("console goes away") << true << QString();
    QTest::newRow("console refuses token") << false << QString("HTTP 401");
}

void TestAgentCoreHeartbeat::losesConnection()
{
    QFETCH(bool, consoleGoesAway);
    QFETCH(QString, reason);
    FakeConsole console(keptAlive);
    console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
    QVERIFY(console.isListening());
    QCOMPARE(agent.start(toJson(configFor(console.url().toUtf8()))).value("status").toString(), "started");
    QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
    // Taken once the connection stands, so a failure line found from here on belongs to the loss
    // and not to start-up.
    const qint64 before = nextLogOffset();

    if (consoleGoesAway)
        console.shutDown();
    else
        console.script(heartbeatPath, ScriptedAnswer::json(401, "{}"));

    QTRY_VERIFY_WITH_TIMEOUT(!connected(), kWaitMs);
    // Running and connected are separate states: losing the console must not end the agent, which
    // goes on retrying.
    QVERIFY(running());
    QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(before), "连接失败"), kWaitMs);
    if (!reason.isEmpty())
        QVERIFY(anyContains(logsFrom(before), reason));
}

void TestAgentCoreHeartbeat::retryDelayDoublesUpToCap()
{
    QJsonObject config = configFor(loopbackUrl(refusingPort()));
    config.insert("retry_initial_ms", 10);
    config.insert("retry_max_ms", 40);
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");

    // The agent keeps retrying while the test looks, so the list may already hold more than five
    // entries; only the first five are compared.
    QTRY_VERIFY_WITH_TIMEOUT(retryDelaysFrom(before).size() >= 5, kWaitMs);
    // The log gives seconds while the configuration gives milliseconds. From 10 the delay doubles
    // to 20 and 40; the next doubling would be 80, which the cap of 40 holds back from then on.
    QCOMPARE(retryDelaysFrom(before).mid(0, 5), (QStringList { "0.01", "0.02", "0.04", "0.04", "0.04" }));
    QVERIFY(!connected());
}

void TestAgentCoreHeartbeat::acceptedHeartbeatResetsRetryDelay()
{
    FakeConsole console(keptAlive);
    console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
    QVERIFY(console.isListening());
    // Scripted before the agent starts, so that the first heartbeats are refused and the delay has
    // grown to 0.04 before the console accepts one.
    console.script(heartbeatPath, ScriptedAnswer::json(401, "{}"));
    QJsonObject config = configFor(console.url().toUtf8());
    config.insert("retry_initial_ms", 10);
    const qint64 before = nextLogOffset();
    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
    QTRY_VERIFY_WITH_TIMEOUT(retryDelaysFrom(before).size() >= 3, kWaitMs);
    QCOMPARE(retryDelaysFrom(before).mid(0, 3), (QStringList { "0.01", "0.02", "0.04" }));

    console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
    QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
    // Leaves out the delays logged before the reconnection, so the first one found below follows
    // an accepted heartbeat.
    const qint64 reconnected = nextLogOffset();
    console.script(heartbeatPath, ScriptedAnswer::json(401, "{}"));

    QTRY_VERIFY_WITH_TIMEOUT(!retryDelaysFrom(reconnected).isEmpty(), kWaitMs);
    // A delay that carried on from the earlier failures would be at least 0.04 here; only a reset
    // brings back the initial 10 ms.
    QCOMPARE(retryDelaysFrom(reconnected).first(), "0.01");
}

void TestAgentCoreHeartbeat::stopIsPrompt_data()
{
    QTest::addColumn<StopPhase>("phase");
    QTest::newRow("between heartbeats") << StopPhase::BetweenHeartbeats;
    QTest::newRow("waiting to retry") << StopPhase::WaitingToRetry;
    QTest::newRow("request without answer") << StopPhase::RequestHanging;
}

void TestAgentCoreHeartbeat::stopIsPrompt()
{
    QFETCH(StopPhase, phase);
    FakeConsole console(keptAlive);
    console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
    QVERIFY(console.isListening());
    // Accepts connections and reads nothing, never answering.
    QTcpServer silent;
    // Port 0 lets the system pick a free port, which serverPort() reports afterwards.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    // Declared outside the switch so that the socket outlives the case block. Were it destroyed
    // there, the connection would close and the agent would no longer be waiting for an answer
    // when stop is called.
    std::unique_ptr<QTcpSocket> hanging;
    const qint64 before = nextLogOffset();

    switch (phase) {
    case StopPhase::BetweenHeartbeats: {
        QJsonObject config = configFor(console.url().toUtf8());
        // With a minute between heartbeats the agent is idle when stop is called. A stop that sat
        // out the interval would miss the one-second limit by far.
        config.insert("heartbeat_interval_ms", 60'000);
        QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
        break;
    }
    case StopPhase::WaitingToRetry: {
        QJsonObject config = configFor(loopbackUrl(refusingPort()));
        config.insert("retry_initial_ms", 60'000);
        QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
        // The failure line shows that the first attempt is over, so stop does not meet a request
        // still under way.
        QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(before), "连接失败"), kWaitMs);
        break;
    }
    case StopPhase::RequestHanging:
        QCOMPARE(
            agent.start(toJson(configFor(loopbackUrl(silent.serverPort())))).value("status").toString(), "started");
        // The polling macro also runs the event loop, which the server needs to take in the
        // connection.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kWaitMs);
        hanging.reset(silent.nextPendingConnection());
        // A socket from nextPendingConnection is a child of its server. Detaching it leaves the
        // unique_ptr as its only owner.
        hanging->setParent(nullptr);
        // The request has arrived: the worker now waits for an answer that never comes.
        QTRY_VERIFY_WITH_TIMEOUT(hanging->bytesAvailable() > 0, kWaitMs);
        break;
    }

    QElapsedTimer timer;
    timer.start();
    const QJsonObject answer = agent.stop();
    const qint64 elapsed = timer.elapsed();

    QCOMPARE(answer, (QJsonObject { { "status", "stopped" } }));
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("stop took %1 ms").arg(elapsed)));
    // Checked without polling: the agent must already count as stopped when stop returns.
    QVERIFY(!running());
}

void TestAgentCoreHeartbeat::keepsItsConnection_data()
{
    QTest::addColumn<QByteArray>("answer");
    // This column sets how the console behaves, while oneConnection is the result expected from
    // the agent.
    QTest::addColumn<bool>("closeAfterAnswer");
    QTest::addColumn<bool>("oneConnection");
    // The body {"ok":true} is exactly 11 bytes. Reading fewer would leave bytes on the kept
    // connection that would spoil the next answer.
    QTest::newRow("sized answer, kept") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"ok\":true}")
                                        << false << true;
    // Carries the same 11 bytes as chunks of 4 and 7, the first with an extension after its size.
    // The zero chunk and the blank line must be consumed too before the connection can be used
    // again.
    QTest::newRow("chunked answer, kept") << QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\n{\"ok\r\n7\r\n\":true}\r\n0\r\n\r\n")
                                          << false << true;
    QTest::newRow("console says close") << QByteArray(
        "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n")
                                        << true << false;
    // No header announces the close, so the agent can learn of it only from the connection itself.
    QTest::newRow("console closes unannounced")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") << true << false;
}

// One connection carries every heartbeat while the console keeps it; one it
// closes is replaced without a failed heartbeat.
void TestAgentCoreHeartbeat::keepsItsConnection()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, closeAfterAnswer);
    QFETCH(bool, oneConnection);
    FakeConsole console({ .keepAlive = !closeAfterAnswer });
    console.scriptEveryPath(ScriptedAnswer::verbatim(answer));
    QJsonObject config = configFor(console.url().toUtf8());
    // A short interval makes the four requests below come quickly.
    config.insert("heartbeat_interval_ms", 20);
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");

    QTRY_VERIFY_WITH_TIMEOUT(console.requests().size() >= 4, kWaitMs);
    QVERIFY(connected());
    QVERIFY(!anyContains(logsFrom(before), "连接失败"));
    // For a console that closes, four requests need at least three connections. An agent that
    // somehow stayed on one would fail, as 1 is less than 3.
    if (oneConnection)
        QCOMPARE(console.connections(), 1);
    else
        QVERIFY(console.connections() >= console.requests().size() - 1);
}

void TestAgentCoreHeartbeat::headerCap_data()
{
    QTest::addColumn<int>("headerBytes");
    QTest::addColumn<bool>("accepted");
    // The size counts the whole head, from the status line through the closing blank line: 16384
    // bytes are still accepted.
    QTest::newRow("at the cap") << 16 * 1024 << true;
    // Its end arrives in the same read as the bytes that take it over the cap.
    QTest::newRow("over the cap, ending in one read") << 16 * 1024 + 1000 << false;
}

void TestAgentCoreHeartbeat::headerCap()
{
    QFETCH(int, headerBytes);
    QFETCH(bool, accepted);
    const QByteArray start = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nX-Fill: ";
    const QByteArray end = "\r\n\r\n";
    // The fixed parts take 44 and 4 bytes, so the row at the cap gets 16384 - 48 = 16336 filler
    // bytes.
    const QByteArray answer = start + QByteArray(headerBytes - start.size() - end.size(), 'a') + end;
    QCOMPARE(answer.size(), headerBytes);
    // The text is specific to an oversized head, so a refusal on other grounds does not pass.
    expectVerdict(answer, accepted, "应答头过大");
}

// A failing check returns from this helper only, not from the test that called it. Both callers
// therefore call it as their last step; anything placed after it would still run.
void TestAgentCoreHeartbeat::expectVerdict(const QByteArray& answer, bool accepted, const QString& refusal)
{
    FakeConsole console({ .keepAlive = true });
    console.scriptEveryPath(ScriptedAnswer::verbatim(answer));
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(configFor(console.url().toUtf8()))).value("status").toString(), "started");

    QTRY_VERIFY_WITH_TIMEOUT(console.requests().size() >= 1, kWaitMs);
    if (accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
        QVERIFY(!anyContains(logsFrom(before), "连接失败"));
    } else {
        // The log line is awaited first because the agent also counts as not connected before its
        // first answer; the status alone would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(before), refusal), kWaitMs);
        QVERIFY2(!connected(), qPrintable(logsFrom(before).join('\n')));
    }
}

void TestAgentCoreHeartbeat::readsAnswersStrictly_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");
    // The body has two bytes and so fits the first length. A reader that took that one and ignored
    // the second would wrongly accept the answer.
    QTest::newRow("two lengths that disagree")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}") << false;
    // A reader that stopped after three digits would see 200 and accept.
    QTest::newRow("four-digit status") << QByteArray("HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n") << false;
    // A plain substring search would find the word chunked, and the body is a valid empty chunked
    // one, so only an exact match of the coding refuses it.
    QTest::newRow("chunked inside another word")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: xchunkedx\r\n\r\n0\r\n\r\n") << false;
    QTest::newRow("interim answer first")
        << QByteArray("HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") << true;
    QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 0\n\n") << true;
}

// Framing the way a well-kept HTTP library reads it: what is ambiguous is refused,
// an interim answer is skipped, and bare line feeds end the head at once.
void TestAgentCoreHeartbeat::readsAnswersStrictly()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, accepted);
    // The rows are refused for different reasons, so only the general failure line is looked for.
    expectVerdict(answer, accepted, "连接失败");
}

// Supplies a main with a core application and no GUI, enough for the event loop the sockets need.
// The class is declared in this source file, so its moc output is included after it.
QTEST_GUILESS_MAIN(TestAgentCoreHeartbeat)
#include "tst_agent_core_heartbeat.moc"
