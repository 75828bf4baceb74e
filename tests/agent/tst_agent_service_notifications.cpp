// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_service_probe.h"
#include "agent_service_test.h"
#include "fake_stores.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// When the agent service notifies and whom: after which operations and answers,
// its listeners in order, and nobody once it is disposed of.
class TestAgentServiceNotifications : public AgentServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the state before, the one call made with its answer, and then the
    // notifications, flags and polling expected afterwards.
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
        // An answer with a status counts as started even if it carries an error too; the refused
        // start below has the error alone.
        QTest::newRow("start with status and error")
            << false << QByteArray("StartAgent") << QByteArray(R"({"status":"started","error":"已在运行"})") << 1
            << true << false << true;
        QTest::newRow("start refused") << false << QByteArray("StartAgent") << QByteArray(R"({"error":"令牌无效"})")
                                       << 0 << false << false << false;
        // The presence of the status key decides, not its value: null still ends the run.
        QTest::newRow("stop succeeds") << true << QByteArray("StopAgent") << QByteArray(R"({"status":null})") << 1
                                       << false << false << false;
        QTest::newRow("stop refused keeps polling")
            << true << QByteArray("StopAgent") << QByteArray(R"({"error":"未运行"})") << 0 << true << false << true;
        QTest::newRow("status unchanged")
            << true << QByteArray("GetStatus") << QByteArray(R"({"running":true,"connected":false})") << 0 << true
            << false << true;
        QTest::newRow("only connected flips")
            << true << QByteArray("GetStatus") << QByteArray(R"({"running":true,"connected":true})") << 1 << true
            << true << true;
        // A missing `running` reads as false, while `connected` is taken as sent. Both timers
        // stay, since only a stop, a new start or a dispose ends them.
        QTest::newRow("agent ended on its own")
            << true << QByteArray("GetStatus") << QByteArray(R"({"connected":true})") << 1 << false << true << true;
        // Neither the text "true" nor the number 1 passes for a boolean, so both flags read as
        // false. The one notification comes from `running` falling from true to false.
        QTest::newRow("running as a string")
            << true << QByteArray("GetStatus") << QByteArray(R"({"running":"true","connected":1})") << 1 << false
            << false << true;
        QTest::newRow("logs arrive") << true << QByteArray("GetLogs") << QByteArray(R"({"logs":["a"],"offset":3})") << 1
                                     << true << false << true;
        QTest::newRow("no lines, new offset")
            << true << QByteArray("GetLogs") << QByteArray(R"({"logs":[],"offset":7})") << 0 << true << false << true;
        QTest::newRow("null lines") << true << QByteArray("GetLogs") << QByteArray(R"({"logs":null,"offset":null})")
                                    << 0 << true << false << true;
    }
    // Runs one operation per row and compares its effects. Polls are called directly through the
    // probe rather than awaited from the timers, whose intervals here are one and two seconds.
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
        CountedService subject;
        // Taking the load's notification here keeps it out of the count compared after the
        // operation.
        QCOMPARE(subject.take(), 1); // the first load
        AgentService &service = *subject.service;
        // The start made here is not part of the expected count either: the "status unchanged" row
        // expects 0 although a start came first.
        if (runningBefore)
            subject.startRunning();
        _fake.setAnswer(function.constData(), answer);

        if (function == "StartAgent") {
            // The comparison is byte for byte, so the answers in the rows must be written without
            // spaces, and the one with status before error passes only while the key order is
            // kept.
            QCOMPARE(QByteArray::fromStdString(awaitTask(service.start()).dump()), answer);
        } else if (function == "StopAgent") {
            QCOMPARE(QByteArray::fromStdString(service.stop().dump()), answer);
        } else if (function == "GetStatus") {
            AgentServiceProbe::pollStatus(service);
        } else {
            AgentServiceProbe::pollLogs(service);
            // Only the row with a line notifies, and its offset 3 is taken over. The offsets 7 and
            // null of the rows without lines leave the initial 0 in place.
            QCOMPARE(AgentServiceProbe::logOffset(service), qint64(notifications ? 3 : 0));
        }
        QCOMPARE(subject.take(), notifications);
        QCOMPARE(service.isRunning(), running);
        QCOMPARE(service.isConnected(), connected);
        QCOMPARE(AgentServiceProbe::statusTimer(service) != nullptr, polling);
        QCOMPARE(AgentServiceProbe::logTimer(service) != nullptr, polling);
        if (polling) {
            QCOMPARE(AgentServiceProbe::statusTimer(service)->interval(), 2000);
            QCOMPARE(AgentServiceProbe::logTimer(service)->interval(), 1000);
            QVERIFY(AgentServiceProbe::statusTimer(service)->isActive()
                && AgentServiceProbe::logTimer(service)->isActive());
        }
    }

    // Disposing drops both timers and silences the service, yet sends no StopAgent: the agent
    // itself goes on running.
    void disposeEndsPollingAndNotificationsButNotTheAgent()
    {
        FakePlatform platform;
        CountedService subject;
        AgentService &service = *subject.service;
        subject.startRunning();
        service.dispose();
        QVERIFY(!AgentServiceProbe::statusTimer(service) && !AgentServiceProbe::logTimer(service));
        // The same answer earns one notification in the "only connected flips" row, so the zero
        // below is due to the dispose. The reload that follows must still finish, but just as
        // silently.
        pollStatus(service, R"({"running":true,"connected":true})");
        awaitTask(service.reloadConfig());
        QCOMPARE(subject.take(), 0);
        QCOMPARE(_fake.callCount("StopAgent"), 0);
    }

    void listenersRunInRegistrationOrder()
    {
        FakePlatform platform;
        CountedService subject;
        AgentService &service = *subject.service;
        QStringList calls;
        service.addListener([&] { calls << "first"; });
        const auto removed = service.addListener([&] { calls << "removed"; });
        service.addListener([&] { calls << "last"; });
        // Removed by its id before any notification, the middle listener leaves a gap that must
        // not disturb the order of the other two.
        service.removeListener(removed);
        subject.startRunning();
        QCOMPARE(calls, QStringList({ "first", "last" }));
    }

    void listenerRemovedDuringNotificationIsNotCalled()
    {
        FakePlatform platform;
        CountedService subject;
        AgentService &service = *subject.service;
        QStringList calls;
        // Declared ahead of the first listener, which captures it by reference, and filled in only
        // when the second one is registered. That is early enough, because nothing notifies before
        // startRunning().
        AgentService::ListenerId closing;
        service.addListener([&] {
            calls << "first";
            service.removeListener(closing);
        });
        closing = service.addListener([&] { calls << "closing"; });
        service.addListener([&] { calls << "last"; });
        // The first listener removes the second while this round is under way; the second must be
        // skipped and the third still reached.
        subject.startRunning();
        QCOMPARE(calls, QStringList({ "first", "last" }));
    }

    // Receivers connected after the disposing listener, a listener or any other, hear
    // nothing of the round under way.
    void disposeDuringNotificationEndsTheRound()
    {
        FakePlatform platform;
        CountedService subject;
        AgentService &service = *subject.service;
        QStringList calls;
        service.addListener([&] {
            calls << "disposing";
            service.dispose();
        });
        service.addListener([&] { calls << "later"; });
        // Connected to the signal itself and after both listeners, so it would catch a round that
        // is cut short for listeners only.
        QSignalSpy later(&service, &AgentService::changed);
        // dispose() runs inside the notification that this start sends, so the start has to get
        // through the service being disposed of beneath it.
        subject.startRunning();
        QCOMPARE(calls, QStringList({ "disposing" }));
        QCOMPARE(later.count(), 0);
        // Registering after the dispose is allowed but has no effect: even an answer that flips
        // `connected` does not call the new listener.
        service.addListener([&] { calls << "after dispose"; });
        pollStatus(service, R"({"running":true,"connected":true})");
        QCOMPARE(calls, QStringList({ "disposing" }));
    }
};

QTEST_GUILESS_MAIN(TestAgentServiceNotifications)
#include "tst_agent_service_notifications.moc"
