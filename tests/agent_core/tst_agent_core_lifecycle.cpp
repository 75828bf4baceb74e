// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_core_test_case.h"
#include "agent_core_test_config.h"
#include "console_paths.h"
#include "fake_console.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

namespace {
// While set, no thread can be created: the agent's worker cannot start.
std::atomic<bool> refuseThreads { false };
} // namespace

// Takes the place of the C library's function for the whole process (the test
// exports its symbols), the agent core's std::thread included.
extern "C" int pthread_create(
    pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument) noexcept
{
    // EAGAIN is the error pthread_create itself gives when resources run out. std::thread turns it
    // into a std::system_error, so the core meets an ordinary failure.
    if (refuseThreads.load())
        return EAGAIN;
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // RTLD_NEXT looks past this definition to the next one in the search order; calling
    // pthread_create by name would recurse for ever. The static keeps the address after the first
    // lookup.
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, routine, argument);
}
#endif

namespace {
// A valid configuration padded with a key the core ignores to exactly size bytes.
QByteArray configOfSize(qsizetype size)
{
    QJsonObject config = configFor(loopbackUrl(refusingPort()));
    config.insert("padding", QString());
    // Measured with the empty padding key already in place, so its name, quotes and comma are
    // counted. Each x then adds one byte: if bare were 200, a size of 65536 would take 65336 of
    // them. The size must not be below bare.
    const qsizetype bare = toJson(config).size();
    config.insert("padding", QString(size - bare, QLatin1Char('x')));
    return toJson(config);
}
} // namespace

// Configuration checks and the start / stop lifecycle of the agent core.
class TestAgentCoreLifecycle : public AgentCoreTestCase {
    Q_OBJECT

private slots:
    void versionIsProjectVersion();
    void startAndStop();
    void rejectsBadConfig_data();
    void rejectsBadConfig();
    void rejectsSecondStart();
    void stopWhenStoppedIsError();
    void concurrentStartsStartOnce();
    void configUpTo64KiB();
    void noStartLineWithoutWorker();
};

void TestAgentCoreLifecycle::versionIsProjectVersion()
{
    QCOMPARE(agent.version(), QByteArray(VANTREL_PROJECT_VERSION));
    agent.freeNull();
}

void TestAgentCoreLifecycle::startAndStop()
{
    const qint64 before = nextLogOffset();
    QCOMPARE(agent.start(toJson(configFor(loopbackUrl(refusingPort())))), (QJsonObject { { "status", "started" } }));
    // Read straight after start without polling, so the agent must count as running by the time
    // start returns. It cannot be connected, since the port refuses.
    QCOMPARE(agent.status(), (QJsonObject { { "running", true }, { "connected", false } }));

    QCOMPARE(agent.stop(), (QJsonObject { { "status", "stopped" } }));
    QCOMPARE(agent.status(), (QJsonObject { { "running", false }, { "connected", false } }));

    const QStringList lines = logsFrom(before);
    // Guards the calls below, as first() and last() must not be used on an empty list.
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().contains("代理已启动"), qPrintable(lines.first()));
    // The stop line has to be the very last, so nothing may be logged by the worker after it.
    QVERIFY2(lines.last().contains("代理已停止"), qPrintable(lines.last()));
}

void TestAgentCoreLifecycle::rejectsBadConfig_data()
{
    QTest::addColumn<QByteArray>("config");

    const QJsonObject good = configFor(loopbackUrl(refusingPort()));
    // Each call changes one key in a fresh copy of a valid configuration, so a row is refused for
    // that key and nothing else.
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
    // Empty but not null, so this row goes through the normal start call, unlike the one above.
    QTest::newRow("empty text") << QByteArray("");
    QTest::newRow("not JSON") << QByteArray("{\"server\": ");
    // The object inside is valid; only the array around it is wrong.
    QTest::newRow("JSON array") << QJsonDocument(QJsonArray { good }).toJson();
    QTest::newRow("missing server") << without("server");
    QTest::newRow("server not http") << with("server", "ftp://127.0.0.1:21");
    QTest::newRow("server without scheme") << with("server", "127.0.0.1:8787");
    QTest::newRow("server without host") << with("server", "http://");
    QTest::newRow("server port not a number") << with("server", "http://127.0.0.1:87a7");
    QTest::newRow("server port above 65535") << with("server", "http://127.0.0.1:65536");
    QTest::newRow("server with only a port") << with("server", "http://:8787");
    QTest::newRow("server IPv6 unclosed") << with("server", "http://[::1:8787");
    QTest::newRow("missing token") << without("token");
    QTest::newRow("empty token") << with("token", "");
    QTest::newRow("token not string") << with("token", 42);
    // The token is sent in the Authorization header, where a line break would end that header and
    // begin another.
    QTest::newRow("token with line break") << with("token", "abc\r\nX-Injected: 1");
    QTest::newRow("missing node_id") << without("node_id");
    QTest::newRow("empty node_id") << with("node_id", "");
    QTest::newRow("connect_ip not array") << with("connect_ip", "127.0.0.1");
    // One good element does not make up for a bad one.
    QTest::newRow("connect_ip with number") << with("connect_ip", QJsonArray { "127.0.0.1", 5 });
    QTest::newRow("debug not bool") << with("debug", "yes");
    QTest::newRow("zero heartbeat interval") << with("heartbeat_interval_ms", 0);
    // Valid apart from its length of 65537 bytes; configUpTo64KiB shows that one byte less is
    // accepted.
    QTest::newRow("one byte above 64 KiB") << configOfSize(64 * 1024 + 1);
    QTest::newRow("64 MiB") << configOfSize(64 * 1024 * 1024);
}

void TestAgentCoreLifecycle::rejectsBadConfig()
{
    QFETCH(QByteArray, config);

    // Tests isNull and not isEmpty, which would also send the empty text row down the null path.
    const QJsonObject answer = config.isNull() ? agent.startWithNull() : agent.start(config);

    QCOMPARE(answer.keys(), QStringList { "error" });
    // Only the common prefix is compared, because what follows it depends on the fault.
    QVERIFY2(answer.value("error").toString().startsWith("配置无效："), qPrintable(answer.value("error").toString()));
    QVERIFY(!running());
}

void TestAgentCoreLifecycle::rejectsSecondStart()
{
    FakeConsole console(keptAlive);
    console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
    QVERIFY(console.isListening());
    QCOMPARE(agent.start(toJson(configFor(console.url().toUtf8()))).value("status").toString(), "started");

    // Valid in itself and different only in node_id, so the refusal is due to the running agent
    // and later heartbeats show whose configuration is in use.
    QJsonObject other = configFor(console.url().toUtf8());
    other.insert("node_id", "other-node");
    QCOMPARE(agent.start(toJson(other)), (QJsonObject { { "error", "代理已在运行" } }));

    // The first agent keeps running with its own configuration.
    const qsizetype seen = console.requestsTo(heartbeatPath).size();
    // Waits for two further heartbeats, so that the body examined next was not simply recorded
    // before the second start.
    QTRY_VERIFY_WITH_TIMEOUT(console.requestsTo(heartbeatPath).size() >= seen + 2, kWaitMs);
    QVERIFY(console.requestsTo(heartbeatPath).last().body.contains(kNodeId));
    QVERIFY(!console.requestsTo(heartbeatPath).last().body.contains("other-node"));
    QVERIFY(running());
    QCOMPARE(agent.stop().value("status").toString(), "stopped");
}

void TestAgentCoreLifecycle::stopWhenStoppedIsError()
{
    QCOMPARE(agent.stop(), (QJsonObject { { "error", "代理未在运行" } }));

    QCOMPARE(agent.start(toJson(configFor(loopbackUrl(refusingPort())))).value("status").toString(), "started");
    QCOMPARE(agent.stop().value("status").toString(), "stopped");
    // Repeated after a full cycle: a finished run must leave the same state as no run at all.
    QCOMPARE(agent.stop(), (QJsonObject { { "error", "代理未在运行" } }));
}

void TestAgentCoreLifecycle::concurrentStartsStartOnce()
{
    const QByteArray config = toJson(configFor(loopbackUrl(refusingPort())));
    constexpr int kCallers = 8;
    // Holds each thread until all eight have arrived and then frees them together, so that the
    // start calls overlap as much as possible.
    std::latch ready(kCallers);
    // Sized up front so that the threads write to separate elements without a lock and the vector
    // never reallocates under them.
    std::vector<QJsonObject> answers(kCallers);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        callers.emplace_back([&, i] {
            ready.arrive_and_wait();
            answers[i] = agent.start(config);
        });
    }
    for (std::thread& caller : callers)
        caller.join();

    const auto started = std::count(answers.begin(), answers.end(), QJsonObject { { "status", "started" } });
    const auto refused = std::count(answers.begin(), answers.end(), QJsonObject { { "error", "代理已在运行" } });
    // One start and seven refusals account for all eight callers, which leaves no room for another
    // answer.
    QCOMPARE(started, 1);
    QCOMPARE(refused, kCallers - 1);
}

void TestAgentCoreLifecycle::configUpTo64KiB()
{
    const QByteArray config = configOfSize(64 * 1024);
    QCOMPARE(config.size(), 64 * 1024);
    QCOMPARE(agent.start(config), (QJsonObject { { "status", "started" } }));
    // Stopped first, so that the next refusal concerns the size and not an agent that is already
    // running.
    QCOMPARE(agent.stop().value("status").toString(), "stopped");
    QCOMPARE(agent.start(configOfSize(64 * 1024 + 1)).value("error").toString(), "配置无效：配置超过 64 KiB");
}

void TestAgentCoreLifecycle::noStartLineWithoutWorker()
{
#if defined(__linux__)
    const QByteArray config = toJson(configFor(loopbackUrl(refusingPort())));
    const qint64 before = nextLogOffset();
    refuseThreads = true;
    const QJsonObject refused = agent.start(config);
    // Cleared before the first check: a failing QCOMPARE returns at once and would leave thread
    // creation refused for the rest of the process.
    refuseThreads = false;

    QCOMPARE(refused.keys(), QStringList { "error" });
    QVERIFY(!running());
    // The start line may be logged only once the worker exists; written earlier, it would announce
    // an agent that never ran.
    QVERIFY2(!anyContains(logsFrom(before), "代理已启动"), qPrintable(logsFrom(before).join('\n')));
    // Nothing is left half started: the next start works.
    QCOMPARE(agent.start(config).value("status").toString(), "started");
    QCOMPARE(agent.stop().value("status").toString(), "stopped");
    // Searching from the same offset shows that this text does appear after a real start, so its
    // absence above means something.
    QVERIFY(anyContains(logsFrom(before), "代理已启动"));
#else
    QSKIP("thread creation is made to fail through the C library's pthread_create");
#endif
}

QTEST_GUILESS_MAIN(TestAgentCoreLifecycle)
#include "tst_agent_core_lifecycle.moc"
