/*
 * Runs AgentService against a fake agent core library and fake stores, and checks what it
 * notifies, keeps, sends and polls. A test sets the text a core function answers, calls the
 * service or lets its timers do so, then compares the service's state with what the fake recorded.
 * The stores must be in place before a service is made, because its constructor already starts a
 * load; Subject waits for that load so that counting begins at a known point. One fake core serves
 * the whole class and is reset before each test. A build with VANTREL_TEST_REAL_AGENT_CORE adds a
 * run against the real library.
 */
#include "await_task.h"
#include "fake_core.h"
#include "fake_stores.h"

#include "services/agent_core_ffi.h"
#include "services/agent_service.h"
#include "services/dynamic_library.h"
#include "services/store_error.h"

#include <QHostAddress>
#include <QPointer>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

#ifdef VANTREL_TEST_REAL_AGENT_CORE
#include "heartbeat_fixture.h"
#endif

namespace {
using namespace std::chrono_literals;

const QString serverUrl = QStringLiteral("http://127.0.0.1:9");

// A service whose first load has completed, with its notifications counted both
// through a listener and through the Qt signal.
struct Subject {
    // Declared before the spy, so it is destroyed after it: members go in reverse order, and the
    // spy watches this object.
    std::unique_ptr<AgentService> service;
    int notified = 0;
    std::unique_ptr<QSignalSpy> changed;

    explicit Subject(AgentService::PollIntervals intervals = {})
        : service(std::make_unique<AgentService>(serverUrl, intervals))
    {
        // The listener holds this, so a Subject must stay where it was built; a moved one would
        // count into the old object. Listener and spy are both attached before the event loop
        // runs, so both see the first load.
        service->addListener([this] { ++notified; });
        changed = std::make_unique<QSignalSpy>(service.get(), &AgentService::changed);
        if (!QTest::qWaitFor([this] { return notified > 0; }))
            qWarning("the first configuration load did not finish");
    }
    // Notifications since the last call; the listener and the signal must agree.
    int take()
    {
        const int count = notified;
        const bool agree = changed->count() == count;
        notified = 0;
        changed->clear();
        // No test expects -1, so a disagreement fails the caller's comparison: two listener calls
        // with one signal give -1, not 2. Both counters start again from zero either way.
        return agree ? count : -1;
    }
    void startRunning()
    {
        awaitTask(service->start());
        // Drops the start's own notification, so a test counts only what follows.
        take();
    }
};

QByteArray logsAnswer(int first, int count, qint64 offset)
{
    Json lines = Json::array();
    for (int i = first; i < first + count; ++i)
        lines.push_back("line " + std::to_string(i));
    return QByteArray::fromStdString(Json{{"logs", lines}, {"offset", offset}}.dump());
}

// The third group starts with the version, 4, and the fourth with one of the variant digits 8, 9,
// a or b. The anchors also refuse braces around the id, and upper case fails.
const QRegularExpression uuidV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
}

class TestAgentService : public QObject
{
    Q_OBJECT

    FakeCore _fake;

private Q_SLOTS:
    void initTestCase() { AgentCoreFFI::setLibraryFileNameForTesting(FakeCore::fileName()); }
    void init() { _fake.reset(); }
    void cleanup()
    {
        // Runs after the test's local objects are destroyed, so an answer string the service has
        // not handed back to the core by then is counted here.
        QCOMPARE(_fake.outstandingStrings(), 0);
        QCOMPARE(_fake.badFreeCount(), 0);
    }

    // Each row replaces the answer of one core function and gives the state expected after one
    // call of it. The last column is about the timers, which do not simply follow the running
    // flag.
    void operationNotifies_data()
    {
        QTest::addColumn<bool>("runningBefore");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("polling");
        QTest::newRow("start succeeds") << false << QByteArray("StartAgent") << QByteArray(R"({"status":"started"})")
                                        << 1 << true << false << true;
        // A status makes the start a success even beside an error: the service runs and polls.
        QTest::newRow("start with status and error")
            << false << QByteArray("StartAgent") << QByteArray(R"({"status":"started","error":"已在运行"})") << 1
            << true << false << true;
        QTest::newRow("start refused") << false << QByteArray("StartAgent") << QByteArray(R"({"error":"令牌无效"})")
                                       << 0 << false << false << false;
        // The key alone decides: a null status still counts as a successful stop.
        QTest::newRow("stop succeeds") << true << QByteArray("StopAgent") << QByteArray(R"({"status":null})") << 1
                                       << false << false << false;
        QTest::newRow("stop refused keeps polling") << true << QByteArray("StopAgent")
                                                    << QByteArray(R"({"error":"未运行"})") << 0 << true << false << true;
        // A poll that brings the values already held stays silent; otherwise listeners would be
        // called every two seconds for nothing.
        QTest::newRow("status unchanged") << true << QByteArray("GetStatus")
                                          << QByteArray(R"({"running":true,"connected":false})") << 0 << true << false
                                          << true;
        QTest::newRow("only connected flips") << true << QByteArray("GetStatus")
                                              << QByteArray(R"({"running":true,"connected":true})") << 1 << true << true
                                              << true;
        // A missing flag reads as false, while connected is taken over as given. The timers go on,
        // since only a stop, a dispose or a new start ends them here.
        QTest::newRow("agent ended on its own") << true << QByteArray("GetStatus") << QByteArray(R"({"connected":true})")
                                                << 1 << false << true << true;
        // Only the JSON value true counts as true; the text "true" and the number 1 both read as
        // false. The one notification comes from running going from true to false.
        QTest::newRow("running as a string") << true << QByteArray("GetStatus")
                                             << QByteArray(R"({"running":"true","connected":1})") << 1 << false << false
                                             << true;
        QTest::newRow("logs arrive") << true << QByteArray("GetLogs") << QByteArray(R"({"logs":["a"],"offset":3})") << 1
                                     << true << false << true;
        // Without lines the new offset is not taken over: it stays 0, not 7.
        QTest::newRow("no lines, new offset") << true << QByteArray("GetLogs") << QByteArray(R"({"logs":[],"offset":7})")
                                              << 0 << true << false << true;
        QTest::newRow("null lines") << true << QByteArray("GetLogs") << QByteArray(R"({"logs":null,"offset":null})") << 0
                                    << true << false << true;
    }
    void operationNotifies()
    {
        QFETCH(bool, runningBefore);
        QFETCH(QByteArray, function);
        QFETCH(QByteArray, answer);
        QFETCH(int, notifications);
        QFETCH(bool, running);
        QFETCH(bool, connected);
        QFETCH(bool, polling);
        FakePlatform platform;
        Subject subject;
        QCOMPARE(subject.take(), 1); // the first load
        AgentService &service = *subject.service;
        if (runningBefore)
            subject.startRunning();
        // Set only after the preparing start, which needs the fake's ordinary answers to succeed.
        _fake.setAnswer(function.constData(), answer);

        if (function == "StartAgent") {
            // Compared byte for byte, so Json has to keep keys in the order they came. Sorted keys
            // would put "error" before "status" and fail the row that has both.
            QCOMPARE(QByteArray::fromStdString(awaitTask(service.start()).dump()), answer);
        } else if (function == "StopAgent") {
            QCOMPARE(QByteArray::fromStdString(service.stop().dump()), answer);
        } else if (function == "GetStatus") {
            // Both polls are called directly and no event loop runs between them and the
            // comparisons, so a timer cannot slip in a poll of its own.
            service._pollStatus();
        } else {
            service._pollLogs();
            // Offset 3 belongs to the one log row that notifies; the two without lines stay at the
            // initial 0.
            QCOMPARE(service.logOffset(), qint64(notifications ? 3 : 0));
        }
        QCOMPARE(subject.take(), notifications);
        QCOMPARE(service.isRunning(), running);
        QCOMPARE(service.isConnected(), connected);
        QCOMPARE(service.statusTimer() != nullptr, polling);
        QCOMPARE(service.logTimer() != nullptr, polling);
        if (polling) {
            QCOMPARE(service.statusTimer()->interval(), 2000);
            QCOMPARE(service.logTimer()->interval(), 1000);
            QVERIFY(service.statusTimer()->isActive() && service.logTimer()->isActive());
        }
    }

    void logsKeepLastThousand_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("arriving");
        QTest::newRow("999 + 5") << 999 << 5;
        QTest::newRow("0 + 1500") << 0 << 1500;
        QTest::newRow("0 + 1000") << 0 << 1000;
        QTest::newRow("400 + 3") << 400 << 3;
    }
    void logsKeepLastThousand()
    {
        QFETCH(int, kept);
        QFETCH(int, arriving);
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        if (kept > 0) {
            _fake.setAnswer("GetLogs", logsAnswer(0, kept, kept));
            service._pollLogs();
        }
        _fake.setAnswer("GetLogs", logsAnswer(kept, arriving, 5000));
        service._pollLogs();
        const int total = kept + arriving;
        const int expected = qMin(total, 1000);
        QCOMPARE(service.logs().size(), qsizetype(expected));
        QCOMPARE(service.logs().first(), QStringLiteral("line %1").arg(total - expected));
        QCOMPARE(service.logs().last(), QStringLiteral("line %1").arg(total - 1));
        QCOMPARE(service.logOffset(), qint64(5000));
        // The second poll has to ask from the offset the first one answered, or from 0 if there
        // was none. The 5000 above shows that the offset comes from the answer and is not counted
        // from the lines.
        QCOMPARE(_fake.lastLogsOffset(), kept);
    }

    void emptyLogAnswerKeepsOffsetForNextPoll()
    {
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        _fake.setAnswer("GetLogs", R"({"logs":["a","b"],"offset":5})");
        service._pollLogs();
        _fake.setAnswer("GetLogs", R"({"logs":[],"offset":9})");
        service._pollLogs();
        // The second empty poll is the one that matters: had the offset 9 been taken over, it
        // would only show in the request after it.
        service._pollLogs();
        QCOMPARE(_fake.lastLogsOffset(), 5);
        // An answer without an offset still adds its lines and leaves the offset at 5.
        _fake.setAnswer("GetLogs", R"({"logs":["c"]})");
        service._pollLogs();
        QCOMPARE(service.logOffset(), qint64(5));
        QCOMPARE(service.logs(), QStringList({"a", "b", "c"}));
    }

    // Through the real timer path (short injected intervals): the failure is reported,
    // not thrown through the event loop, and nothing changes.
    void failingPollChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("status not an object") << QByteArray("GetStatus") << QByteArray("[true]");
        QTest::newRow("status not JSON") << QByteArray("GetStatus") << QByteArray("{running");
        QTest::newRow("logs not an array") << QByteArray("GetLogs") << QByteArray(R"({"logs":"a","offset":1})");
        // One bad line refuses the whole answer: the valid "a" before it is not added either.
        QTest::newRow("log line not a string") << QByteArray("GetLogs") << QByteArray(R"({"logs":["a",1],"offset":1})");
        // A number written with a fraction is refused even though its value is whole.
        QTest::newRow("offset 12.0") << QByteArray("GetLogs") << QByteArray(R"({"logs":["a"],"offset":12.0})");
        QTest::newRow("offset as text") << QByteArray("GetLogs") << QByteArray(R"({"logs":["a"],"offset":"12"})");
    }
    void failingPollChangesNothing()
    {
        QFETCH(QByteArray, function);
        QFETCH(QByteArray, answer);
        FakePlatform platform;
        Subject subject({.status = 1ms, .logs = 1ms});
        AgentService &service = *subject.service;
        _fake.setAnswer("GetStatus", R"({"running":true,"connected":true})");
        _fake.setAnswer("GetLogs", R"({"logs":["kept"],"offset":4})");
        subject.startRunning();
        QTRY_VERIFY(service.isConnected() && service.logOffset() == 4);
        _fake.setAnswer("GetLogs", R"({"logs":[]})"); // from here on the healthy poll is idle
        _fake.setAnswer(function.constData(), answer);
        // Each healthy poll may have added another "kept" line until the answer changed. The copy
        // is taken after that change with no event loop between, so the list can no longer grow.
        const QStringList logs = service.logs();
        subject.take();

        const int calls = _fake.callCount(function.constData());
        // Repeated calls show that a failure does not end the timer, and they leave time for a
        // wrong notification to arrive.
        QTRY_VERIFY(_fake.callCount(function.constData()) >= calls + 3);
        QCOMPARE(subject.take(), 0);
        QVERIFY(service.isRunning() && service.isConnected());
        QCOMPARE(service.logs(), logs);
        QCOMPARE(service.logOffset(), qint64(4));
    }

    void newStartReplacesTimersAndStopEndsThem()
    {
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        subject.startRunning();
        // The agent ends without a stop, so its timers are still alive when the next start comes;
        // that start has to replace them rather than add a second pair.
        _fake.setAnswer("GetStatus", R"({"running":false,"connected":false})");
        service._pollStatus();
        QVERIFY(!service.isRunning());
        // A QPointer turns null when its timer is destroyed, which lets the wait below see the
        // deletion without touching a dead object.
        const QPointer<const QTimer> oldStatus = service.statusTimer();
        const QPointer<const QTimer> oldLogs = service.logTimer();
        QVERIFY(oldStatus && oldStatus->isActive() && oldLogs && oldLogs->isActive());

        subject.startRunning();
        QVERIFY(service.isRunning());
        QVERIFY(service.statusTimer() != oldStatus && service.logTimer() != oldLogs);
        // The service lets go of the old timers at once, but their deletion may need the event
        // loop, hence the wait. The count after it shows that only the new pair is left.
        QTRY_VERIFY(!oldStatus && !oldLogs);
        QCOMPARE(service.findChildren<QTimer *>().size(), qsizetype(2));

        service.stop();
        QVERIFY(!service.statusTimer() && !service.logTimer());
        QTRY_COMPARE(service.findChildren<QTimer *>().size(), qsizetype(0));
    }

    void disposeEndsPollingAndNotificationsButNotTheAgent()
    {
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        subject.startRunning();
        service.dispose();
        QVERIFY(!service.statusTimer() && !service.logTimer());
        _fake.setAnswer("GetStatus", R"({"running":true,"connected":true})");
        // Both ways to a notification are tried after the dispose: a poll that brings a changed
        // flag, and a load that completes.
        service._pollStatus();
        awaitTask(service.reloadConfig());
        QCOMPARE(subject.take(), 0);
        // The agent belongs to the core, not to this object: disposing of the service leaves it
        // running.
        QCOMPARE(_fake.callCount("StopAgent"), 0);
    }

    void listenersRunInRegistrationOrder()
    {
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        QStringList calls;
        service.addListener([&] { calls << "first"; });
        const auto removed = service.addListener([&] { calls << "removed"; });
        service.addListener([&] { calls << "last"; });
        service.removeListener(removed);
        subject.startRunning();
        // One start notifies once, so each remaining listener appears exactly once; the list would
        // show a repeated call as well as a wrong order.
        QCOMPARE(calls, QStringList({"first", "last"}));
    }

    void nodeIdIsCreatedOnceAndKept()
    {
        FakePlatform platform;
        // Stored before the service exists, because the load begun in its constructor reads it.
        platform.credentials->values.insert("token", "t0k");
        Subject subject;
        AgentService &service = *subject.service;
        const QString nodeId = service.config().nodeId;
        QVERIFY2(uuidV4.match(nodeId).hasMatch(), qPrintable(nodeId));
        QCOMPARE(platform.preferences->values.value("node_id"), nodeId);
        QCOMPARE(service.config().token, QStringLiteral("t0k"));
        QCOMPARE(service.config().server, serverUrl);

        platform.credentials->values.clear(); // signed out
        awaitTask(service.reloadConfig());
        QCOMPARE(service.config().nodeId, nodeId);
        QCOMPARE(service.config().token, QString());
        // A second service over the same stores stands for the next run; it has to find the id the
        // first one wrote instead of making another.
        QCOMPARE(Subject().service->nodeId(), nodeId); // a later run
    }

    void storedNodeId_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept") << QStringLiteral("11111111-2222-4333-8444-555555555555") << true;
        // An empty stored id counts as none: a new one is made and written over it.
        QTest::newRow("empty replaced") << QString() << false;
    }
    void storedNodeId()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        FakePlatform platform;
        platform.preferences->values.insert("node_id", stored);
        Subject subject;
        const QString nodeId = subject.service->config().nodeId;
        QCOMPARE(nodeId == stored, kept);
        QVERIFY(uuidV4.match(nodeId).hasMatch());
        QCOMPARE(platform.preferences->values.value("node_id"), nodeId);
    }

    void overlappingLoadsMakeOneNodeId()
    {
        FakePlatform platform;
        AgentService service(serverUrl, {});
        int notified = 0;
        service.addListener([&] { ++notified; });
        // No event loop runs between the constructor and this call, so the first load is still
        // under way.
        awaitTask(service.reloadConfig()); // overlaps the constructor's load
        QTRY_COMPARE(notified, 2);
        // The loads are not merged: each reads the credentials and each notifies. Only the node id
        // is shared; with two ids the configuration could hold one and the store the other.
        QCOMPARE(platform.credentials->reads, 2);
        QCOMPARE(service.config().nodeId, platform.preferences->values.value("node_id"));
    }

    void failedLoadChangesNothing()
    {
        FakePlatform platform;
        platform.preferences->failure = QStringLiteral("偏好设置不可用");
        AgentService service(serverUrl, {});
        QCOMPARE(service.config().server, serverUrl);
        QVERIFY(service.config().nodeId.isEmpty() && service.config().token.isEmpty());

        platform.preferences->failure.clear();
        platform.credentials->values.insert("token", "t0k");
        awaitTask(service.reloadConfig());
        const QString nodeId = service.config().nodeId;
        int notified = 0;
        service.addListener([&] { ++notified; });
        // Only the credentials fail now while the preferences still answer, so a load that applied
        // its results piece by piece could show up here.
        platform.credentials->failure = QStringLiteral("钥匙串已锁定");
        QCOMPARE(taskError<StoreError>(service.reloadConfig()), QStringLiteral("钥匙串已锁定"));
        QCOMPARE(notified, 0);
        QCOMPARE(service.config().nodeId, nodeId);
        QCOMPARE(service.config().token, QStringLiteral("t0k"));
    }

    void configJsonText_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QByteArray>("text");
        // The text is compared exactly: fields in this order, no spaces, Chinese characters as
        // plain UTF-8, and only the quote in the token escaped. The adjacent raw strings join into
        // one.
        QTest::newRow("addresses") << QStringList{"192.168.1.5", "10.0.0.2"}
                                   << QByteArray(R"({"server":"https://控制台.example/","token":"令牌\"1","node_id":)"
                                                 R"("5f0c8a2e-1b3d-4c5e-8f7a-9b0c1d2e3f40","connect_ip":)"
                                                 R"(["192.168.1.5","10.0.0.2"],"debug":false})");
        // An empty address list is written as [] and not left out.
        QTest::newRow("none") << QStringList{}
                              << QByteArray(R"({"server":"https://控制台.example/","token":"令牌\"1","node_id":)"
                                            R"("5f0c8a2e-1b3d-4c5e-8f7a-9b0c1d2e3f40","connect_ip":[],"debug":false})");
    }
    void configJsonText()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QByteArray, text);
        // The debug field is not set here, so the false in the expected text comes from its
        // default.
        const AgentConfig config{.server = QStringLiteral("https://控制台.example/"),
                                 .token = QStringLiteral("令牌\"1"),
                                 .nodeId = QStringLiteral("5f0c8a2e-1b3d-4c5e-8f7a-9b0c1d2e3f40"),
                                 .connectIp = addresses};
        QCOMPARE(QByteArray::fromStdString(config.toJson().dump()), text);
    }

    void startSendsRefreshedConfigEvenWhenRefused()
    {
        const QStringList addresses = AgentService::_getLocalIPs();
        // Without an address the comparison below would be empty against empty and prove nothing.
        if (addresses.isEmpty())
            QSKIP("this machine has no IPv4 address besides loopback and link-local");
        FakePlatform platform;
        platform.preferences->failure = QStringLiteral("偏好设置不可用"); // the first load leaves no addresses
        AgentService service(serverUrl, {});
        QVERIFY(service.connectIp().isEmpty());
        _fake.setAnswer("StartAgent", R"({"error":"令牌无效"})");
        awaitTask(service.start());
        // The preferences failure is still set, so the start has to collect the addresses without
        // a load that succeeds. They stay in place although the core refuses the start.
        QCOMPARE(service.connectIp(), addresses);
        QCOMPARE(_fake.lastConfig(), QByteArray::fromStdString(service.config().toJson().dump()));
    }

    void localAddressesAreIpv4WithoutLoopbackOrLinkLocal()
    {
        for (const QString &text : AgentService::_getLocalIPs()) {
            const QHostAddress address(text);
            QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
            QCOMPARE(address.toString(), text);
            QVERIFY(!address.isLoopback());
            QVERIFY(!address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16));
        }
    }

#ifdef VANTREL_TEST_REAL_AGENT_CORE
    // The real agent core against a loopback console: started, polled until the
    // first heartbeat (sent at once) is answered, then stopped.
    void realAgentCoreConnectsAndStops()
    {
        HeartbeatFixture console;
        QVERIFY(console.isListening());
        // The current instance is dropped before the name changes, so that the next use loads the
        // library under the new name.
        AgentCoreFFI::resetInstanceForTesting();
        AgentCoreFFI::setLibraryFileNameForTesting(DynamicLibrary::agentCoreFileName());
        // Puts the fake back even when a check returns early, since later tests rely on it.
        // Declared before the service, it runs after the service is destroyed and so never takes
        // the library from under it.
        const auto backToFake = qScopeGuard([] {
            AgentCoreFFI::resetInstanceForTesting();
            AgentCoreFFI::setLibraryFileNameForTesting(FakeCore::fileName());
        });
        FakePlatform platform;
        platform.credentials->values.insert("token", "real-token");
        AgentService service(QString::fromUtf8(console.url()), {});
        QTRY_COMPARE(service.config().token, QStringLiteral("real-token"));

        const Json started = awaitTask(service.start());
        QVERIFY2(started.contains("status"), started.dump().c_str());
        QVERIFY(service.isRunning());
        // The comma expression polls on every try instead of waiting for the service's own
        // two-second timer.
        QTRY_VERIFY_WITH_TIMEOUT((service._pollStatus(), service.isConnected()), 10000);
        QCOMPARE(console.lastRequest()->authorization, QByteArray("Bearer real-token"));
        service._pollLogs();
        QVERIFY(!service.logs().isEmpty());

        const Json stopped = service.stop();
        QVERIFY2(stopped.contains("status"), stopped.dump().c_str());
        QVERIFY(!service.isRunning() && !service.isConnected() && !service.statusTimer());
        // The flags above are the service's own after the stop; this poll asks the core, which has
        // to agree that nothing runs.
        service._pollStatus();
        QVERIFY(!service.isRunning());
    }
#endif
};

// Starts a core application without a GUI; its event loop is what drives the timers and loads
// awaited above.
QTEST_GUILESS_MAIN(TestAgentService)
#include "tst_agent_service.moc"
