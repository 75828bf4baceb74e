/*
 * Drives the agent library through its C interface and checks starting, stopping, heartbeats,
 * retries and logging against servers on loopback. One AgentLibrary serves all the tests, so the
 * agent's log runs on from one test to the next; a test that looks for its own lines takes
 * nextLogOffset() before acting and reads from there. The agent works in the background, so the
 * tests poll its status, its log or the console's request count until a deadline. cleanup() stops
 * the agent after each test, which lets the next one start from a stopped agent.
 */
#include "agent_library.h"
#include "heartbeat_fixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <latch>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

// tokenNeverLogged() searches the log for this text, so it must be unlike anything else a log line
// could contain.
constexpr char kToken[] = "tok-7f3a9c-never-log-me";
constexpr char kNodeId[] = "3f1c2a9e-5b7d-4e8a-9c1f-0a2b3c4d5e6f";
// Has to equal the number of lines the agent keeps, as logRingIsBounded() compares with it
// exactly.
constexpr qint64 kLogCapacity = 2000;
// The largest number of lines one logs() answer may hold; a full log of 2000 lines takes four such
// pages.
constexpr qint64 kLogPage = 500;
// An upper limit for polling, not a fixed pause: a wait ends as soon as its condition holds.
constexpr int kWaitMs = 5000;

// The short heartbeat period and retry delay keep every test fast.
QJsonObject configFor(const QByteArray& server)
{
    // Every key is valid, so a test can change or remove one and know that any difference comes
    // from it. retry_max_ms is absent; tests that depend on the cap insert it.
    return {
        {"server", QString::fromUtf8(server)},
        {"token", kToken},
        {"node_id", kNodeId},
        {"connect_ip", QJsonArray{"127.0.0.1"}},
        {"debug", false},
        {"heartbeat_interval_ms", 20},
        {"retry_initial_ms", 20},
    };
}

QByteArray toJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray loopbackUrl(quint16 port)
{
    return "http://127.0.0.1:" + QByteArray::number(port);
}

// A loopback port nobody listens on: connections to it are refused.
quint16 refusingPort()
{
    // Lives only until the return: its destructor closes the listener, and the port then refuses
    // connections.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool anyContains(const QStringList& lines, const QString& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); });
}

// The situations in which stopIsPrompt() calls stop(): idle after a success, idle after a failure,
// and in the middle of a request.
enum class StopPhase { BetweenHeartbeats, WaitingToRetry, RequestHanging };

} // namespace

// Lets the enum travel through QTest::addColumn() and QFETCH as a QVariant. The macro must stand
// outside any namespace.
Q_DECLARE_METATYPE(StopPhase)

class TestAgentCore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this after every test function and after every data row, even when the test
    // failed.
    void cleanup();

    void versionIsProjectVersion();
    void startAndStop();
    void rejectsBadConfig_data();
    void rejectsBadConfig();
    void rejectsSecondStart();
    void stopWhenStoppedIsError();
    void concurrentStartsStartOnce();

    void connectsToConsole_data();
    void connectsToConsole();
    void heartbeatCarriesTokenAndBody();
    void losesConnection_data();
    void losesConnection();
    void retryDelayDoublesUpToCap();
    void acceptedHeartbeatResetsRetryDelay();
    void stopIsPrompt_data();
    void stopIsPrompt();

    void logsResumeFromOffset();
    void logOffsetsOutsideRange();
    void logRingIsBounded();
    void tokenNeverLogged();

private:
    // Pages from offset until no line is left; returns the lines, the final offset in *next.
    QStringList logsFrom(qint64 offset, qint64* next = nullptr);
    qint64 nextLogOffset();
    QStringList retryDelaysFrom(qint64 offset);
    bool connected() { return agent.status().value("connected").toBool(); }
    bool running() { return agent.status().value("running").toBool(); }

    AgentLibrary agent{VANTREL_AGENT_LIBRARY};
};

void TestAgentCore::initTestCase()
{
    // A failure here makes Qt Test skip the tests, which would otherwise call function pointers
    // that were never resolved.
    QVERIFY2(agent.isLoaded(), qPrintable(agent.loadError()));
    // The tests talk to loopback only; a proxy from the environment must not intervene.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
}

void TestAgentCore::cleanup()
{
    // The answer is ignored because many tests have already stopped the agent, and a second stop
    // reports an error. That error must still be a JSON object, or the count below rises.
    agent.stop();
    // The counter is not reset between tests, so one malformed answer also fails the cleanup of
    // every later test.
    QCOMPARE(agent.badAnswers(), 0);
    QVERIFY(!running());
}

QStringList TestAgentCore::logsFrom(qint64 offset, qint64* next)
{
    QStringList lines;
    for (;;) {
        const QJsonObject page = agent.logs(static_cast<qint32>(offset));
        const QJsonArray batch = page.value("logs").toArray();
        // The answer's offset is where the next request starts. With 700 lines to read, the pages
        // hold 500, 200 and 0 lines, and the empty one supplies the final offset. A missing offset
        // becomes -1.
        offset = page.value("offset").toInteger(-1);
        for (const QJsonValue& line : batch)
            lines << line.toString();
        if (batch.isEmpty())
            break;
    }
    if (next)
        *next = offset;
    return lines;
}

// Starts at the oldest kept line, pages through the whole log and discards the lines. What remains
// is the offset the next logged line will get.
qint64 TestAgentCore::nextLogOffset()
{
    qint64 next = -1;
    logsFrom(-1, &next);
    return next;
}

QStringList TestAgentCore::retryDelaysFrom(qint64 offset)
{
    // Captures the delay as text in seconds, so a delay of 20 ms is compared as "0.02" and its
    // formatting is checked too.
    static const QRegularExpression retry(QStringLiteral("连接失败，([0-9.]+) 秒后重试"));
    QStringList delays;
    for (const QString& line : logsFrom(offset)) {
        if (const auto match = retry.match(line); match.hasMatch())
            delays << match.captured(1);
    }
    return delays;
}

void TestAgentCore::versionIsProjectVersion()
{
    QCOMPARE(agent.version(), QByteArray(VANTREL_PROJECT_VERSION));
    // Passes if the call simply returns: freeing a null pointer has to be harmless.
    agent.freeNull();
}

void TestAgentCore::startAndStop()
{
    const qint64 before = nextLogOffset();
    // A refusing port keeps connected false for the whole run, so both status answers can be
    // compared in full without a race.
    QCOMPARE(agent.start(toJson(configFor(loopbackUrl(refusingPort())))), (QJsonObject{{"status", "started"}}));
    QCOMPARE(agent.status(), (QJsonObject{{"running", true}, {"connected", false}}));

    QCOMPARE(agent.stop(), (QJsonObject{{"status", "stopped"}}));
    QCOMPARE(agent.status(), (QJsonObject{{"running", false}, {"connected", false}}));

    const QStringList lines = logsFrom(before);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().contains("代理已启动"), qPrintable(lines.first()));
    // Since stop() has already returned, the stop message must be the last line of the run.
    QVERIFY2(lines.last().contains("代理已停止"), qPrintable(lines.last()));
}

void TestAgentCore::rejectsBadConfig_data()
{
    QTest::addColumn<QByteArray>("config");

    // Each derived row differs from this valid configuration in one key, so a rejection can be
    // traced to that key.
    const QJsonObject good = configFor(loopbackUrl(refusingPort()));
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject changed = good;
        changed.insert(key, value);
        return toJson(changed);
    };
    const auto without = [&](const char* key) {
        QJsonObject changed = good;
        changed.remove(key);
        return toJson(changed);
    };

    // A null QByteArray stands for a NULL pointer.
    QTest::newRow("null pointer") << QByteArray();
    // Empty but not null, so it reaches start() as a pointer to an empty string, while the row
    // above takes the startWithNull() path.
    QTest::newRow("empty text") << QByteArray("");
    QTest::newRow("not JSON") << QByteArray("{\"server\": ");
    // Wraps a valid configuration in an array, so only the top-level type is wrong.
    QTest::newRow("JSON array") << QJsonDocument(QJsonArray{good}).toJson();
    QTest::newRow("missing server") << without("server");
    QTest::newRow("server not http") << with("server", "ftp://127.0.0.1:21");
    QTest::newRow("server without scheme") << with("server", "127.0.0.1:8787");
    QTest::newRow("server without host") << with("server", "http://");
    QTest::newRow("missing token") << without("token");
    QTest::newRow("empty token") << with("token", "");
    QTest::newRow("token not string") << with("token", 42);
    // The token is sent in the Authorization header, where a line break would end that header and
    // begin another.
    QTest::newRow("token with line break") << with("token", "abc\r\nX-Injected: 1");
    QTest::newRow("missing node_id") << without("node_id");
    QTest::newRow("empty node_id") << with("node_id", "");
    QTest::newRow("connect_ip not array") << with("connect_ip", "127.0.0.1");
    // The first element is valid, so the row fails only if the elements after it are checked too.
    QTest::newRow("connect_ip with number") << with("connect_ip", QJsonArray{"127.0.0.1", 5});
    QTest::newRow("debug not bool") << with("debug", "yes");
    QTest::newRow("zero heartbeat interval") << with("heartbeat_interval_ms", 0);
}

void TestAgentCore::rejectsBadConfig()
{
    QFETCH(QByteArray, config);

    const QJsonObject answer = config.isNull() ? agent.startWithNull() : agent.start(config);

    // No other key may accompany the error. Below, only the fixed prefix of the message is
    // compared, which leaves the detail after it free.
    QCOMPARE(answer.keys(), QStringList{"error"});
    QVERIFY2(answer.value("error").toString().startsWith("配置无效："), qPrintable(answer.value("error").toString()));
    QVERIFY(!running());
}

void TestAgentCore::rejectsSecondStart()
{
    HeartbeatFixture console;
    QVERIFY(console.isListening());
    QCOMPARE(agent.start(toJson(configFor(console.url()))).value("status").toString(), "started");

    QJsonObject other = configFor(console.url());
    // A different node_id makes the heartbeat bodies show which configuration is in use.
    other.insert("node_id", "other-node");
    QCOMPARE(agent.start(toJson(other)), (QJsonObject{{"error", "代理已在运行"}}));

    // The first agent keeps running with its own configuration.
    const int seen = console.requestCount();
    // Waits for two more heartbeats, because the first could already have been on its way when the
    // count was read.
    QTRY_VERIFY_WITH_TIMEOUT(console.requestCount() >= seen + 2, kWaitMs);
    QVERIFY(console.lastRequest()->body.contains(kNodeId));
    QVERIFY(!console.lastRequest()->body.contains("other-node"));
    QVERIFY(running());
    QCOMPARE(agent.stop().value("status").toString(), "stopped");
}

void TestAgentCore::stopWhenStoppedIsError()
{
    // Covers a stop before this test has started anything; the last line covers a stop repeated
    // after a successful one.
    QCOMPARE(agent.stop(), (QJsonObject{{"error", "代理未在运行"}}));

    QCOMPARE(agent.start(toJson(configFor(loopbackUrl(refusingPort())))).value("status").toString(), "started");
    QCOMPARE(agent.stop().value("status").toString(), "stopped");
    QCOMPARE(agent.stop(), (QJsonObject{{"error", "代理未在运行"}}));
}

void TestAgentCore::concurrentStartsStartOnce()
{
    const QByteArray config = toJson(configFor(loopbackUrl(refusingPort())));
    constexpr int kCallers = 8;
    // Holds all eight threads until the last has arrived, so that their starts overlap as closely
    // as possible.
    std::latch ready(kCallers);
    // Sized before the threads start: each writes only its own element, so no lock is needed and
    // nothing is reallocated under them.
    std::vector<QJsonObject> answers(kCallers);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        callers.emplace_back([&, i] {
            ready.arrive_and_wait();
            answers[i] = agent.start(config);
        });
    }
    for (std::thread& caller : callers)
        caller.join();

    // Both kinds of answer are counted: 1 started and 7 refused account for all 8 callers, so
    // nobody received anything else.
    const auto started = std::count(answers.begin(), answers.end(), QJsonObject{{"status", "started"}});
    const auto refused = std::count(answers.begin(), answers.end(), QJsonObject{{"error", "代理已在运行"}});
    QCOMPARE(started, 1);
    QCOMPARE(refused, kCallers - 1);
}

void TestAgentCore::connectsToConsole_data()
{
    QTest::addColumn<QByteArray>("suffix");
    QTest::newRow("bare address") << QByteArray();
    // Both spellings must lead to the same path, because the fixture has a handler for
    // "/api/node/heartbeat" alone.
    QTest::newRow("trailing slash") << QByteArray("/");
}

void TestAgentCore::connectsToConsole()
{
    QFETCH(QByteArray, suffix);
    HeartbeatFixture console;
    QVERIFY(console.isListening());
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(configFor(console.url() + suffix))).value("status").toString(), "started");

    QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
    QVERIFY(anyContains(logsFrom(before), "已连接到控制台"));
}

void TestAgentCore::heartbeatCarriesTokenAndBody()
{
    HeartbeatFixture console;
    QVERIFY(console.isListening());
    QJsonObject config = configFor(console.url());
    // A second address shows that the whole list is sent, in its given order.
    config.insert("connect_ip", QJsonArray{"127.0.0.1", "::1"});

    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");

    // Several requests prove the heartbeat repeats while connected.
    QTRY_VERIFY_WITH_TIMEOUT(console.requestCount() >= 3, kWaitMs);
    // The optional is filled under the same lock that raises the count, so after three requests it
    // cannot be empty.
    const HeartbeatFixture::Request request = *console.lastRequest();
    QCOMPARE(request.authorization, QByteArray("Bearer ") + kToken);
    QCOMPARE(request.contentType, QByteArray("application/json"));
    // Compared byte for byte, so key order and the absence of spaces are part of what is checked.
    const QByteArray expectedBody = QByteArray("{\"node_id\":\"") + kNodeId
        + "\",\"connect_ip\":[\"127.0.0.1\",\"::1\"],\"version\":\"" + VANTREL_PROJECT_VERSION + "\"}";
    QCOMPARE(request.body, expectedBody);
}

void TestAgentCore::losesConnection_data()
{
    QTest::addColumn<bool>("consoleGoesAway");
    QTest::addColumn<QString>("reason");
    // An empty reason skips the check of the message's detail; only the refused token has a fixed
    // text to look for.
    QTest::newRow("console goes away") << true << QString();
    QTest::newRow("console refuses token") << false << QString("HTTP 401");
}

void TestAgentCore::losesConnection()
{
    QFETCH(bool, consoleGoesAway);
    QFETCH(QString, reason);
    HeartbeatFixture console;
    QVERIFY(console.isListening());
    QCOMPARE(agent.start(toJson(configFor(console.url()))).value("status").toString(), "started");
    QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
    // Taken after the connection is up, so lines from connecting cannot satisfy the searches
    // below.
    const qint64 before = nextLogOffset();

    if (consoleGoesAway)
        console.shutDown();
    else
        console.answerWith(401);

    QTRY_VERIFY_WITH_TIMEOUT(!connected(), kWaitMs);
    // Losing the console must not end the agent: it stays running while it retries.
    QVERIFY(running());
    QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(before), "连接失败"), kWaitMs);
    if (!reason.isEmpty())
        QVERIFY(anyContains(logsFrom(before), reason));
}

void TestAgentCore::retryDelayDoublesUpToCap()
{
    QJsonObject config = configFor(loopbackUrl(refusingPort()));
    // Starting at 10 ms and doubling gives 10, 20 and 40; the next step would be 80, but the cap
    // of 40 holds it there.
    config.insert("retry_initial_ms", 10);
    config.insert("retry_max_ms", 40);
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");

    QTRY_VERIFY_WITH_TIMEOUT(retryDelaysFrom(before).size() >= 5, kWaitMs);
    // Only the first five delays are compared, as the agent goes on retrying and may have logged
    // more by now.
    QCOMPARE(retryDelaysFrom(before).mid(0, 5), (QStringList{"0.01", "0.02", "0.04", "0.04", "0.04"}));
    QVERIFY(!connected());
}

void TestAgentCore::acceptedHeartbeatResetsRetryDelay()
{
    HeartbeatFixture console;
    QVERIFY(console.isListening());
    // Refusing from the very first heartbeat lets the delay grow before any success.
    console.answerWith(401);
    QJsonObject config = configFor(console.url());
    config.insert("retry_initial_ms", 10);
    const qint64 before = nextLogOffset();
    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
    QTRY_VERIFY_WITH_TIMEOUT(retryDelaysFrom(before).size() >= 3, kWaitMs);
    QCOMPARE(retryDelaysFrom(before).mid(0, 3), (QStringList{"0.01", "0.02", "0.04"}));

    console.answerWith(200);
    QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
    // Read once connected, so the delays logged during the first refusals are left behind.
    const qint64 reconnected = nextLogOffset();
    console.answerWith(401);

    QTRY_VERIFY_WITH_TIMEOUT(!retryDelaysFrom(reconnected).isEmpty(), kWaitMs);
    // After 0.01, 0.02 and 0.04, a delay carried over would be longer than this; only the accepted
    // heartbeat in between brings it back to the initial 10 ms.
    QCOMPARE(retryDelaysFrom(reconnected).first(), "0.01");
}

void TestAgentCore::stopIsPrompt_data()
{
    QTest::addColumn<StopPhase>("phase");
    QTest::newRow("between heartbeats") << StopPhase::BetweenHeartbeats;
    QTest::newRow("waiting to retry") << StopPhase::WaitingToRetry;
    QTest::newRow("request without answer") << StopPhase::RequestHanging;
}

void TestAgentCore::stopIsPrompt()
{
    QFETCH(StopPhase, phase);
    HeartbeatFixture console;
    QVERIFY(console.isListening());
    // Accepts connections and reads nothing, never answering.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    std::unique_ptr<QTcpSocket> hanging;
    const qint64 before = nextLogOffset();

    switch (phase) {
    case StopPhase::BetweenHeartbeats: {
        QJsonObject config = configFor(console.url());
        // With a minute between heartbeats, a stop that waited for the next one would far exceed
        // the limit of 1000 ms.
        config.insert("heartbeat_interval_ms", 60'000);
        QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
        break;
    }
    case StopPhase::WaitingToRetry: {
        QJsonObject config = configFor(loopbackUrl(refusingPort()));
        // The first failure starts a wait of a minute, and its log line is the sign that stop()
        // will now meet the agent in that wait.
        config.insert("retry_initial_ms", 60'000);
        QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
        QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(before), "连接失败"), kWaitMs);
        break;
    }
    case StopPhase::RequestHanging:
        QCOMPARE(agent.start(toJson(configFor(loopbackUrl(silent.serverPort())))).value("status").toString(),
                 "started");
        // Polling also runs the event loop, without which the server would not take in the
        // connection.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kWaitMs);
        hanging.reset(silent.nextPendingConnection());
        // The server is the parent of sockets it hands out; clearing that leaves the unique_ptr as
        // the only owner.
        hanging->setParent(nullptr);
        // The request has arrived: the worker now waits for an answer that never comes.
        QTRY_VERIFY_WITH_TIMEOUT(hanging->bytesAvailable() > 0, kWaitMs);
        break;
    }

    // Measures stop() alone, without the setup of the phase.
    QElapsedTimer timer;
    timer.start();
    const QJsonObject answer = agent.stop();
    const qint64 elapsed = timer.elapsed();

    QCOMPARE(answer, (QJsonObject{{"status", "stopped"}}));
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("stop took %1 ms").arg(elapsed)));
    QVERIFY(!running());
}

void TestAgentCore::logsResumeFromOffset()
{
    const QByteArray config = toJson(configFor(loopbackUrl(refusingPort())));
    const qint64 first = nextLogOffset();
    QCOMPARE(agent.start(config).value("status").toString(), "started");
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    // Uses logs() directly instead of logsFrom(), since the offset of a single page is what is
    // being checked.
    const QJsonObject firstPage = agent.logs(static_cast<qint32>(first));
    const qint64 afterFirst = firstPage.value("offset").toInteger();
    const QJsonArray firstLines = firstPage.value("logs").toArray();
    QVERIFY(firstLines.size() >= 2);
    // Offsets count lines: a page read from 10 that holds 2 lines must answer 12.
    QCOMPARE(afterFirst, first + firstLines.size());
    QVERIFY(firstLines.first().toString().contains("代理已启动"));
    QVERIFY(firstLines.last().toString().contains("代理已停止"));

    QCOMPARE(agent.start(config).value("status").toString(), "started");
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    // Only the lines of the second run come back: the log is kept across runs.
    const QJsonObject secondPage = agent.logs(static_cast<qint32>(afterFirst));
    const qint64 afterSecond = secondPage.value("offset").toInteger();
    const QJsonArray secondLines = secondPage.value("logs").toArray();
    QVERIFY(secondLines.size() >= 2);
    QCOMPARE(afterSecond, afterFirst + secondLines.size());
    QVERIFY(secondLines.first().toString().contains("代理已启动"));
    QVERIFY(secondLines.last().toString().contains("代理已停止"));

    // Reading at the end gives no lines and the same offset, so a caller can go on polling with
    // the offset it was given.
    const QJsonObject nothingNew = agent.logs(static_cast<qint32>(afterSecond));
    QVERIFY(nothingNew.value("logs").toArray().isEmpty());
    QCOMPARE(nothingNew.value("offset").toInteger(), afterSecond);
}

void TestAgentCore::logOffsetsOutsideRange()
{
    // A short run makes sure the log has lines, and stopping it keeps the log still while the
    // pages are compared.
    QCOMPARE(agent.start(toJson(configFor(loopbackUrl(refusingPort())))).value("status").toString(), "started");
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    // Zero is never above the oldest kept line, so negative offsets read the same page.
    const QJsonObject fromOldest = agent.logs(0);
    QVERIFY(!fromOldest.value("logs").toArray().isEmpty());
    QCOMPARE(agent.logs(-1), fromOldest);
    QCOMPARE(agent.logs(std::numeric_limits<qint32>::min()), fromOldest);

    const qint64 next = nextLogOffset();
    // An offset past the end is answered with the real next offset, not echoed: if next is 40,
    // asking for 41 or 1040 returns 40.
    for (const qint64 beyond : {next + 1, next + 1000, qint64(std::numeric_limits<qint32>::max())}) {
        const QJsonObject page = agent.logs(static_cast<qint32>(beyond));
        QVERIFY(page.value("logs").toArray().isEmpty());
        QCOMPARE(page.value("offset").toInteger(), next);
    }
}

void TestAgentCore::logRingIsBounded()
{
    QJsonObject config = configFor(loopbackUrl(refusingPort()));
    // Retries 1 ms apart fill the log quickly, as each failure is logged.
    config.insert("retry_initial_ms", 1);
    config.insert("retry_max_ms", 1);
    const qint64 before = nextLogOffset();
    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
    // Going 100 lines beyond the capacity ensures that old lines have been dropped. So many lines
    // need a longer limit than kWaitMs.
    QTRY_VERIFY_WITH_TIMEOUT(nextLogOffset() >= before + kLogCapacity + 100, 60'000);
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    // Read after the stop, when the log no longer grows, so the exact counts below are stable.
    const qint64 next = nextLogOffset();
    qint64 offset = 0;
    qint64 kept = 0;
    for (int page = 0;; ++page) {
        const QJsonObject answer = agent.logs(static_cast<qint32>(offset));
        const qint64 lines = answer.value("logs").toArray().size();
        QVERIFY(lines <= kLogPage);
        if (page == 0) {
            // Reading from zero starts at the oldest kept line.
            QCOMPARE(lines, kLogPage);
            // If next is 2150, the oldest kept line is 150 and the first page of 500 ends at 650,
            // which is 2150 - 2000 + 500.
            QCOMPARE(answer.value("offset").toInteger(), next - kLogCapacity + kLogPage);
        }
        offset = answer.value("offset").toInteger();
        kept += lines;
        if (lines == 0)
            break;
    }
    // Four pages of 500 lines add up to 2000, and the fifth, empty page ends the loop.
    QCOMPARE(kept, kLogCapacity);
    QCOMPARE(offset, next);
}

// Takes the agent through accepted heartbeats, a refused token and an unreachable console with
// debug on, then searches every line those states produced.
void TestAgentCore::tokenNeverLogged()
{
    HeartbeatFixture console;
    QVERIFY(console.isListening());
    QJsonObject config = configFor(console.url());
    config.insert("debug", true);
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
    QTRY_VERIFY_WITH_TIMEOUT(console.requestCount() >= 3, kWaitMs);
    console.answerWith(401);
    QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(before), "HTTP 401"), kWaitMs);
    // The refusals may already have logged the failure text, so the search after the shutdown
    // starts from a fresh offset.
    const qint64 refused = nextLogOffset();
    console.shutDown();
    QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(refused), "连接失败"), kWaitMs);
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    const QStringList lines = logsFrom(before);
    // Debug mode logs every accepted heartbeat: the most talkative path was taken.
    QVERIFY(anyContains(lines, "心跳成功"));
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(kToken), qPrintable(line));
        // Would also catch the Authorization header being logged with its token masked.
        QVERIFY2(!line.contains("Bearer"), qPrintable(line));
    }
}

// Creates a QCoreApplication without a GUI; its event loop serves the Qt sockets while a test
// waits. The .moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestAgentCore)
#include "tst_agent_core.moc"
