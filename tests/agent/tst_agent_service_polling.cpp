// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_service_probe.h"
#include "agent_service_test.h"
#include "fake_stores.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// The agent service's polling while the agent runs: a start's timers replace the
// last ones and a stop ends them, a failing poll changes nothing, and a start keeps
// what the last poll found.
class TestAgentServicePolling : public AgentServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // Covers a start that finds timers still in place. The agent reports that it has ended, which
    // leaves the polling on, and the next start must swap both timers instead of adding two more.
    void newStartReplacesTimersAndStopEndsThem()
    {
        FakePlatform platform;
        CountedService subject;
        AgentService &service = *subject.service;
        subject.startRunning();
        pollStatus(service, R"({"running":false,"connected":false})");
        QVERIFY(!service.isRunning());
        // A QPointer turns null once its timer is deleted, so the old timers can be watched past
        // their end without a dangling pointer.
        const QPointer<const QTimer> oldStatus = AgentServiceProbe::statusTimer(service);
        const QPointer<const QTimer> oldLogs = AgentServiceProbe::logTimer(service);
        QVERIFY(oldStatus && oldStatus->isActive() && oldLogs && oldLogs->isActive());

        subject.startRunning();
        QVERIFY(service.isRunning());
        QVERIFY(
            AgentServiceProbe::statusTimer(service) != oldStatus && AgentServiceProbe::logTimer(service) != oldLogs);
        // The deletion may wait for the event loop, so it is awaited rather than checked at once.
        // Exactly two timer children must then remain, the new pair.
        QTRY_VERIFY(!oldStatus && !oldLogs);
        QCOMPARE(service.findChildren<QTimer *>().size(), qsizetype(2));

        service.stop();
        QVERIFY(!AgentServiceProbe::statusTimer(service) && !AgentServiceProbe::logTimer(service));
        // The service lets go of its timers at once, but the objects may outlive the call until
        // the event loop runs.
        QTRY_COMPARE(service.findChildren<QTimer *>().size(), qsizetype(0));
    }

    // The second start comes while the service is connected and must not reset that flag, which
    // only a status answer changes here.
    void startLeavesConnectedToThePoll()
    {
        FakePlatform platform;
        CountedService subject;
        AgentService &service = *subject.service;
        subject.startRunning();
        pollStatus(service, R"({"running":true,"connected":true})");
        QVERIFY(service.isConnected());
        subject.startRunning();
        QVERIFY(service.isRunning());
        QVERIFY(service.isConnected());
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
        // The first line is valid, but the answer is refused as a whole: "a" must not be kept.
        QTest::newRow("log line not a string") << QByteArray("GetLogs") << QByteArray(R"({"logs":["a",1],"offset":1})");
        // A whole number written as 12.0 is a floating-point value in JSON and is refused as an
        // offset.
        QTest::newRow("offset 12.0") << QByteArray("GetLogs") << QByteArray(R"({"logs":["a"],"offset":12.0})");
        QTest::newRow("offset as text") << QByteArray("GetLogs") << QByteArray(R"({"logs":["a"],"offset":"12"})");
    }
    void failingPollChangesNothing()
    {
        QFETCH(QByteArray, function);
        QFETCH(QByteArray, answer);
        FakePlatform platform;
        CountedService subject({ .status = 1ms, .logs = 1ms });
        AgentService &service = *subject.service;
        _fake.setAnswer("GetStatus", R"({"running":true,"connected":true})");
        _fake.setAnswer("GetLogs", R"({"logs":["kept"],"offset":4})");
        subject.startRunning();
        // Both polls must have landed before the fault is set, so that there is a known state to
        // compare with: connected, one or more lines, offset 4.
        QTRY_VERIFY(service.isConnected() && AgentServiceProbe::logOffset(service) == 4);
        _fake.setAnswer("GetLogs", R"({"logs":[]})"); // from here on the healthy poll is idle
        // Must follow the idle answer above, which it replaces in the GetLogs rows. In the
        // GetStatus rows the log poll stays idle and adds no notifications of its own.
        _fake.setAnswer(function.constData(), answer);
        const QStringList logs = service.logs();
        // Drops what the healthy polls notified. The event loop does not run between the new
        // answers and this line, so no failing poll is lost from the count.
        subject.take();

        const int calls = _fake.callCount(function.constData());
        // Three further calls show that the timer keeps firing after a failure; one that ended at
        // the first would never get there.
        QTRY_VERIFY(_fake.callCount(function.constData()) >= calls + 3);
        QCOMPARE(subject.take(), 0);
        QVERIFY(service.isRunning() && service.isConnected());
        QCOMPARE(service.logs(), logs);
        QCOMPARE(AgentServiceProbe::logOffset(service), qint64(4));
    }
};

QTEST_GUILESS_MAIN(TestAgentServicePolling)
#include "tst_agent_service_polling.moc"
