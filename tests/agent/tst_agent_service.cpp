// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "captured_log.h"
#include "captured_output.h"
#include "fake_core.h"
#include "fake_stores.h"

#include "agent/agent_core_error.h"
#include "agent/agent_core_ffi.h"
#include "agent/agent_service.h"
#include "agent/dynamic_library.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
using namespace std::chrono_literals;

const QString serverUrl = QStringLiteral("http://127.0.0.1:9");

// A service whose first load has completed, with its notifications counted both
// through a listener and through the Qt signal.
struct Subject {
    // The spy is declared after the service and is therefore destroyed before the object it
    // watches.
    std::unique_ptr<AgentService> service;
    int notified = 0;
    std::unique_ptr<QSignalSpy> changed;

    explicit Subject(AgentService::PollIntervals intervals = {})
        : service(std::make_unique<AgentService>(serverUrl, intervals))
    {
        // The listener captures this, so a Subject must stay where it was built. It is registered
        // before the event loop runs, so the end of the first load is counted too.
        service->addListener([this] { ++notified; });
        changed = std::make_unique<QSignalSpy>(service.get(), &AgentService::changed);
        // A timeout gives just a warning and the test goes on with no notification counted. Tests
        // that need the first load check it through take().
        if (!QTest::qWaitFor([this] { return notified > 0; }))
            qWarning("the first configuration load did not finish");
    }
    // Notifications since the last call; the listener and the signal must agree.
    int take()
    {
        // Both counters are cleared together, so each call covers the same span. A disagreement
        // gives -1, which no expected count equals: 2 listener calls against 1 signal fail the
        // comparison instead of hiding in it.
        const int count = notified;
        const bool agree = changed->count() == count;
        notified = 0;
        changed->clear();
        return agree ? count : -1;
    }
    void startRunning()
    {
        // Uses whatever StartAgent answer the fake holds at that moment, then discards the start's
        // own notification so that the test counts from zero.
        awaitTask(service->start());
        take();
    }
};

QByteArray logsAnswer(int first, int count, qint64 offset)
{
    Json lines = Json::array();
    for (int i = first; i < first + count; ++i)
        lines.push_back("line " + std::to_string(i));
    return QByteArray::fromStdString(Json { { "logs", lines }, { "offset", offset } }.dump());
}

// What reached the uncaught-error reporter's outlets: messages through Qt's
// logging and lines on the standard error stream, those that contain the text.
QStringList reportedLines(const CapturedLog &log, CapturedOutput &output, const QString &text)
{
    // The two outlets are simply added up, so a report that arrives by both counts as two lines.
    QStringList lines;
    for (const CapturedLog::Line &line : log.lines)
        lines << line.text;
    lines += QString::fromUtf8(output.bytes()).split('\n', Qt::SkipEmptyParts);
    return lines.filter(text);
}

// Makes the next bridge request open another library, until the guard goes.
auto useAgentCore(const std::string &fileName)
{
    // The open bridge has to go first, since it would keep its library whatever name is set.
    FakeCore::dropAgentCore();
    FakeCore::useAsAgentCore(fileName);
    // The caller must hold the returned guard in a variable; a discarded one would restore the
    // usual fake at once.
    return qScopeGuard([] {
        FakeCore::dropAgentCore();
        FakeCore::useAsAgentCore();
    });
}

}

// The tests call the service's poll methods directly and read its timers and offset, so most of
// them see the effect of a poll without waiting for a timer. Unlike the bridge tests, init leaves
// the library open between tests and just resets the fake, so a test that swaps the library must
// put it back.
class TestAgentService : public QObject
{
    Q_OBJECT

    FakeCore _fake;

    // Polls in the same call, so the new state can be checked on return. The answer stays set in
    // the fake and also serves later polls.
    void pollStatus(AgentService &service, const char *answer)
    {
        _fake.setAnswer("GetStatus", answer);
        service._pollStatus();
    }

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }
    void init() { _fake.reset(); }
    void cleanup()
    {
        // The test's own service is destroyed by now, so strings taken by its last polls are
        // counted as well.
        QCOMPARE(_fake.outstandingStrings(), 0);
        QCOMPARE(_fake.badFreeCount(), 0);
    }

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
        // A status key decides that the operation succeeded, even with an error beside it.
        QTest::newRow("start with status and error")
            << false << QByteArray("StartAgent") << QByteArray(R"({"status":"started","error":"已在运行"})") << 1
            << true << false << true;
        QTest::newRow("start refused") << false << QByteArray("StartAgent") << QByteArray(R"({"error":"令牌无效"})")
                                       << 0 << false << false << false;
        // The key's presence counts, not its value: a null status still ends the run and the
        // polling.
        QTest::newRow("stop succeeds") << true << QByteArray("StopAgent") << QByteArray(R"({"status":null})") << 1
                                       << false << false << false;
        // Without a status the stop did not happen, so the running state and both timers must
        // survive.
        QTest::newRow("stop refused keeps polling")
            << true << QByteArray("StopAgent") << QByteArray(R"({"error":"未运行"})") << 0 << true << false << true;
        QTest::newRow("status unchanged")
            << true << QByteArray("GetStatus") << QByteArray(R"({"running":true,"connected":false})") << 0 << true
            << false << true;
        QTest::newRow("only connected flips")
            << true << QByteArray("GetStatus") << QByteArray(R"({"running":true,"connected":true})") << 1 << true
            << true << true;
        // A missing running key reads as false. The timers go on all the same, as polling ends
        // with a stop or a dispose and not with a status answer.
        QTest::newRow("agent ended on its own")
            << true << QByteArray("GetStatus") << QByteArray(R"({"connected":true})") << 1 << false << true << true;
        // Nothing but a JSON true counts as true. Running falls from true to false and connected
        // stays false, which together make one notification.
        QTest::newRow("running as a string")
            << true << QByteArray("GetStatus") << QByteArray(R"({"running":"true","connected":1})") << 1 << false
            << false << true;
        QTest::newRow("logs arrive") << true << QByteArray("GetLogs") << QByteArray(R"({"logs":["a"],"offset":3})") << 1
                                     << true << false << true;
        // An offset that comes without lines is not taken over; the test expects it to stay 0.
        QTest::newRow("no lines, new offset")
            << true << QByteArray("GetLogs") << QByteArray(R"({"logs":[],"offset":7})") << 0 << true << false << true;
        QTest::newRow("null lines") << true << QByteArray("GetLogs") << QByteArray(R"({"logs":null,"offset":null})")
                                    << 0 << true << false << true;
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
        // Set after the preparing start, which would otherwise consume a StartAgent answer meant
        // for the call under test.
        _fake.setAnswer(function.constData(), answer);

        if (function == "StartAgent") {
            QCOMPARE(QByteArray::fromStdString(awaitTask(service.start()).dump()), answer);
        } else if (function == "StopAgent") {
            QCOMPARE(QByteArray::fromStdString(service.stop().dump()), answer);
        } else if (function == "GetStatus") {
            service._pollStatus();
        } else {
            service._pollLogs();
            // Among the log rows just "logs arrive" notifies, and its answer carries offset 3; the
            // others must leave the initial 0.
            QCOMPARE(service._logOffset, qint64(notifications ? 3 : 0));
        }
        QCOMPARE(subject.take(), notifications);
        QCOMPARE(service.isRunning(), running);
        QCOMPARE(service.isConnected(), connected);
        // The timers exist exactly while the service polls, so the pointers themselves are the
        // state to check.
        QCOMPARE(service._statusTimer != nullptr, polling);
        QCOMPARE(service._logTimer != nullptr, polling);
        if (polling) {
            // The subject passed empty intervals, so these are the service's defaults in
            // milliseconds.
            QCOMPARE(service._statusTimer->interval(), 2000);
            QCOMPARE(service._logTimer->interval(), 1000);
            QVERIFY(service._statusTimer->isActive() && service._logTimer->isActive());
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
            // The offset equals the number of lines kept, so that the next request can be
            // recognised by it.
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
        QCOMPARE(service._logOffset, qint64(5000));
        // The last request carried the offset of the first answer, or 0 when there was none; the
        // 5000 just received would go out with the next poll.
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
        // One more poll is needed: the offset an answer leaves behind shows in the request after
        // it. Had the 9 been taken, this request would carry it instead of 5.
        service._pollLogs();
        QCOMPARE(_fake.lastLogsOffset(), 5);
        // Lines without an offset are still appended, and the old offset stays in force.
        _fake.setAnswer("GetLogs", R"({"logs":["c"]})");
        service._pollLogs();
        QCOMPARE(service._logOffset, qint64(5));
        QCOMPARE(service.logs(), QStringList({ "a", "b", "c" }));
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
        // The first line is valid, so this row shows that an answer is taken whole or not at all:
        // "a" must not be appended before the 1 is rejected.
        QTest::newRow("log line not a string") << QByteArray("GetLogs") << QByteArray(R"({"logs":["a",1],"offset":1})");
        // A number, but written as a float; the offset has to be a JSON integer even where the
        // value is whole.
        QTest::newRow("offset 12.0") << QByteArray("GetLogs") << QByteArray(R"({"logs":["a"],"offset":12.0})");
        QTest::newRow("offset as text") << QByteArray("GetLogs") << QByteArray(R"({"logs":["a"],"offset":"12"})");
    }
    void failingPollChangesNothing()
    {
        QFETCH(QByteArray, function);
        QFETCH(QByteArray, answer);
        FakePlatform platform;
        Subject subject({ .status = 1ms, .logs = 1ms });
        AgentService &service = *subject.service;
        _fake.setAnswer("GetStatus", R"({"running":true,"connected":true})");
        _fake.setAnswer("GetLogs", R"({"logs":["kept"],"offset":4})");
        subject.startRunning();
        // Waits for both timers to have delivered, so that the later checks have a known state to
        // compare with.
        QTRY_VERIFY(service.isConnected() && service._logOffset == 4);
        _fake.setAnswer("GetLogs", R"({"logs":[]})"); // from here on the healthy poll is idle
        // Comes after the idle answer, so that in the GetLogs rows the bad answer replaces it.
        _fake.setAnswer(function.constData(), answer);
        // Taken when the log answer no longer adds lines; before that, each poll could append
        // "kept" once more and the comparison would fail.
        const QStringList logs = service.logs();
        subject.take();

        const int calls = _fake.callCount(function.constData());
        // Three further calls show that the timer outlived the failures, since an error that
        // stopped polling would end the count at one.
        QTRY_VERIFY(_fake.callCount(function.constData()) >= calls + 3);
        QCOMPARE(subject.take(), 0);
        QVERIFY(service.isRunning() && service.isConnected());
        QCOMPARE(service.logs(), logs);
        QCOMPARE(service._logOffset, qint64(4));
    }

    void newStartReplacesTimersAndStopEndsThem()
    {
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        subject.startRunning();
        pollStatus(service, R"({"running":false,"connected":false})");
        QVERIFY(!service.isRunning());
        // A QPointer turns null when its timer is deleted, so the test can watch the old timers go
        // without touching freed memory.
        const QPointer<const QTimer> oldStatus = service._statusTimer;
        const QPointer<const QTimer> oldLogs = service._logTimer;
        QVERIFY(oldStatus && oldStatus->isActive() && oldLogs && oldLogs->isActive());

        subject.startRunning();
        QVERIFY(service.isRunning());
        // This holds whether or not the old timers are already gone: a deleted one compares as
        // null, even if a new timer got the same address.
        QVERIFY(service._statusTimer != oldStatus && service._logTimer != oldLogs);
        // Deletion may need further turns of the event loop, hence the retrying check here and
        // after the stop.
        QTRY_VERIFY(!oldStatus && !oldLogs);
        QCOMPARE(service.findChildren<QTimer *>().size(), qsizetype(2));

        service.stop();
        // The pointers are cleared as soon as stop returns, although the timer objects may live a
        // little longer.
        QVERIFY(!service._statusTimer && !service._logTimer);
        QTRY_COMPARE(service.findChildren<QTimer *>().size(), qsizetype(0));
    }

    void disposeEndsPollingAndNotificationsButNotTheAgent()
    {
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        subject.startRunning();
        service.dispose();
        QVERIFY(!service._statusTimer && !service._logTimer);
        // Stands for a poll that comes after the dispose: connected would flip and normally
        // notify. The reload below does the same for a finishing load, and neither may reach the
        // listener or the signal.
        pollStatus(service, R"({"running":true,"connected":true})");
        awaitTask(service.reloadConfig());
        QCOMPARE(subject.take(), 0);
        // The agent goes on running; ending it takes an explicit stop.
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
        QCOMPARE(calls, QStringList({ "first", "last" }));
    }

    void listenerRemovedDuringNotificationIsNotCalled()
    {
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        QStringList calls;
        // Declared before the listeners because the first one captures it by reference, while its
        // value exists only once the second is registered. The start below is the first
        // notification to use it.
        AgentService::ListenerId closing;
        service.addListener([&] {
            calls << "first";
            // The removal must take effect within the running round, not from the next one.
            service.removeListener(closing);
        });
        closing = service.addListener([&] { calls << "closing"; });
        service.addListener([&] { calls << "last"; });
        subject.startRunning();
        QCOMPARE(calls, QStringList({ "first", "last" }));
    }

    // Receivers connected after the disposing listener, a listener or any other, hear
    // nothing of the round under way.
    void disposeDuringNotificationEndsTheRound()
    {
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        QStringList calls;
        service.addListener([&] {
            calls << "disposing";
            service.dispose();
        });
        service.addListener([&] { calls << "later"; });
        // The Subject's own listener and spy were connected before the disposing listener and
        // still hear this round; this spy is connected after it and must not.
        QSignalSpy later(&service, &AgentService::changed);
        subject.startRunning();
        QCOMPARE(calls, QStringList({ "disposing" }));
        QCOMPARE(later.count(), 0);
        // Adding a listener after dispose is allowed but has no effect: the poll below flips
        // connected, and nobody is called.
        service.addListener([&] { calls << "after dispose"; });
        pollStatus(service, R"({"running":true,"connected":true})");
        QCOMPARE(calls, QStringList({ "disposing" }));
    }

    void startLeavesConnectedToThePoll()
    {
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        subject.startRunning();
        pollStatus(service, R"({"running":true,"connected":true})");
        QVERIFY(service.isConnected());
        // The second start must leave connected as the last poll set it, rather than reset it to
        // false.
        subject.startRunning();
        QVERIFY(service.isRunning());
        QVERIFY(service.isConnected());
    }

    void failingStartOrStopNotifiesNobody_data()
    {
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("start NULL") << QByteArray("StartAgent") << true << QByteArray();
        QTest::newRow("start not an object") << QByteArray("StartAgent") << false << QByteArray(R"(["status"])");
        QTest::newRow("start not JSON") << QByteArray("StartAgent") << false << QByteArray("{status");
        QTest::newRow("stop NULL") << QByteArray("StopAgent") << true << QByteArray();
        QTest::newRow("stop not an object") << QByteArray("StopAgent") << false << QByteArray(R"("stopped")");
    }
    void failingStartOrStopNotifiesNobody()
    {
        QFETCH(QByteArray, function);
        QFETCH(bool, isNull);
        QFETCH(QByteArray, answer);
        FakePlatform platform;
        Subject subject;
        AgentService &service = *subject.service;
        const bool stopping = function == "StopAgent";
        if (stopping)
            subject.startRunning();
        // In the start rows the notification of the first load is still pending here; the stop
        // rows have already dropped theirs.
        subject.take();
        if (isNull)
            _fake.setNullAnswer(function.constData());
        else
            _fake.setAnswer(function.constData(), answer);

        bool failed = false;
        try {
            if (stopping)
                service.stop();
            else
                awaitTask(service.start());
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(subject.take(), 0);
        // A failed call leaves the state as it was: still running and polling in the stop rows,
        // still idle in the start rows.
        QCOMPARE(service.isRunning(), stopping);
        QCOMPARE(service._statusTimer != nullptr, stopping);
    }

    void constructorFailsWithoutAgentCore()
    {
        FakePlatform platform;
        const auto backToFake = useAgentCore(FakeCore::withoutFreeFileName());
        // The bridge is opened during construction, so the missing function surfaces here and not
        // at the first start.
        QVERIFY_THROWS_EXCEPTION(AgentCoreLoadError, AgentService(serverUrl, {}));
    }

    // Nobody waits for the constructor's load: a failure, before its first wait or
    // after one, reaches the uncaught-error reporter, exactly once.
    void failingLoadIsReportedOnce_data()
    {
        QTest::addColumn<bool>("preferencesFail");
        QTest::addColumn<QString>("error");
        QTest::newRow("preferences store") << true << QStringLiteral("偏好设置不可用");
        QTest::newRow("credential store") << false << QStringLiteral("钥匙串已锁定");
    }
    void failingLoadIsReportedOnce()
    {
        QFETCH(bool, preferencesFail);
        QFETCH(QString, error);
        FakePlatform platform;
        (preferencesFail ? platform.preferences->failure : platform.credentials->failure) = error;
        // Both captures are in place before the service exists, because its constructor already
        // begins the load.
        CapturedOutput output;
        CapturedLog log;
        const auto reported = [&] { return reportedLines(log, output, QStringLiteral("_loadConfig")); };
        {
            // The service has its own scope, so a second report made while it is destroyed would
            // also be counted below.
            AgentService service(serverUrl, {});
            QTRY_VERIFY(!reported().isEmpty());
            // One more turn of the event loop gives a duplicate report the chance to appear.
            QCoreApplication::processEvents();
        }
        const QStringList lines = reported();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(error), qPrintable(lines.first()));
    }

    void startSendsRefreshedConfigEvenWhenRefused()
    {
        FakePlatform platform;
        platform.preferences->failure = QStringLiteral("偏好设置不可用"); // the first load leaves no addresses
        AgentService service(serverUrl, {});
        // Replaces the address source after construction and before start, so the address can
        // enter the config only through a later refresh.
        service._addressSource
            = [] { return LocalAddresses::Interfaces { { QHostAddress(QStringLiteral("10.0.0.7")) } }; };
        QVERIFY(service.connectIp().isEmpty());
        _fake.setAnswer("StartAgent", R"({"error":"令牌无效"})");
        awaitTask(service.start());
        // The refusal does not undo the refresh: the new address stays in the service, and the
        // check below shows that the config it holds is the one that was sent.
        QCOMPARE(service.connectIp(), QStringList { "10.0.0.7" });
        QCOMPARE(_fake.lastConfig(), QByteArray::fromStdString(service.config().toJson().dump()));
    }
};

QTEST_GUILESS_MAIN(TestAgentService)
#include "tst_agent_service.moc"
