// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "fake_desktop_notifier.h"
#include "scripted_agent.h"

#include "app/connection_notifications.h"
#include "app/desktop_options.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace {
using namespace std::chrono_literals;
}

// The rules of the connection notifications, driven by the agent service's own
// change notifications over the scriptable agent core, with a clock of the test's.
class TestConnectionNotifications : public QObject
{
    Q_OBJECT

    ScriptedAgent _agent;
    FakeDesktopNotifier _notifier;
    std::chrono::steady_clock::time_point _now;
    // Read through a lambda on each decision, so a "front" or "back" step takes effect without
    // rebuilding the notifications.
    bool _homeInFront = false;

    // Finds the timer by its object name, so the name here must match the one
    // ConnectionNotifications gives its child. Callers use the result unchecked: without such a
    // child they would dereference null.
    static QTimer *quietTimer(const ConnectionNotifications &notifications)
    {
        return notifications.findChild<QTimer *>(QStringLiteral("quietTime"));
    }
    // One step of a row: an agent state the next status poll reports, a stop by the
    // user, new log lines, time passing ("+<seconds>", after which a pending end of
    // the quiet time fires, as a timer that may be early), the window ("front",
    // "back") or the switch ("off", "on").
    void step(const QString &what, DesktopOptions &options, ConnectionNotifications &notifications)
    {
        // "stopped" and "stop" reach the same state by different ways: here a poll finds the agent
        // no longer running, while "stop" goes through the service's own stop().
        if (what == u"stopped")
            _agent.pollStatus(false, false);
        else if (what == u"connecting")
            _agent.pollStatus(true, false);
        else if (what == u"connected")
            _agent.pollStatus(true, true);
        else if (what == u"stop")
            QVERIFY(_agent.service->stop().contains("status"));
        else if (what == u"logs")
            _agent.pollNewLogLine();
        else if (what.startsWith(u'+')) {
            // "+61" adds 61 seconds to the test's clock; no real time passes.
            _now += std::chrono::seconds(what.mid(1).toInt());
            // The quiet time's timer, if it runs, ends with the step.
            if (QTimer *quietTime = quietTimer(notifications); quietTime->isActive()) {
                // Stopped before the timeout is raised, because the handler may start the timer
                // again for the rest of the minute. Stopping afterwards would cancel that new run.
                quietTime->stop();
                // QTimer's timeout is a private signal and cannot be emitted from here, so it is
                // invoked by name. Within one thread the call is direct: the handler has finished
                // when the step returns.
                QMetaObject::invokeMethod(quietTime, "timeout");
            }
        } else if (what == u"front" || what == u"back")
            _homeInFront = what == u"front";
        else if (what == u"off" || what == u"on")
            options.setConnectionNotifications(what == u"on");
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + what));
    }

    // The notifications of the scripted agent, with the test's window and clock.
    std::unique_ptr<ConnectionNotifications> watching(DesktopOptions &options)
    {
        // Both lambdas read the test's members at call time, so later steps move the clock and the
        // window for an object already built. Each test declares its options before the
        // notifications, which are therefore destroyed first.
        auto made = std::make_unique<ConnectionNotifications>(
            _notifier, options, [this] { return _homeInFront; }, [this] { return _now; });
        // The state the service has at this moment is the starting point: a connection that
        // already stands is not announced.
        made->setAgentService(_agent.service.get());
        return made;
    }

private Q_SLOTS:
    // Runs before every data row as well, so no title, clock reading or window state carries over
    // from one row to the next.
    void init()
    {
        _notifier = {};
        _now = std::chrono::steady_clock::time_point {} + 1000h;
        _homeInFront = false;
        QVERIFY(_agent.load());
    }
    // The test function's locals are gone by now, so the notifications are destroyed before the
    // service they watch is unloaded.
    void cleanup() { _agent.unload(); }

    // Times in these rows count from the connection, which is told at once and opens a minute of
    // quiet. A "+" step also fires a pending timer, even when the minute is not over.
    void rules_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("shown");
        const QString connected = QStringLiteral("已连接");
        const QString lost = QStringLiteral("连接已断开");
        const QStringList none;
        QTest::newRow("connected after connecting")
            << QStringList { "connecting", "connected" } << QStringList { connected };
        // An agent that never connected has lost nothing, however long it tries.
        QTest::newRow("still connecting") << QStringList { "connecting", "logs", "+90", "logs" } << none;
        QTest::newRow("lost while running")
            << QStringList { "connecting", "connected", "+61", "connecting" } << QStringList { connected, lost };
        QTest::newRow("stopped by the user")
            << QStringList { "connecting", "connected", "+61", "stop" } << QStringList { connected };
        QTest::newRow("stopped by the user while connecting") << QStringList { "connecting", "stop" } << none;
        // A loss needs an agent that still runs without its connection; one that is no longer
        // running gives no title, even outside the minute.
        QTest::newRow("agent ended by itself")
            << QStringList { "connecting", "connected", "+61", "stopped" } << QStringList { connected };
        QTest::newRow("log lines are no change")
            << QStringList { "connecting", "connected", "+61", "logs", "logs" } << QStringList { connected };
        // The loss at 30 s is held back and mended at 59 s, so the minute's end at 60 s has
        // nothing to tell. The next loss, also at 60 s, is told at once.
        QTest::newRow("one a minute") << QStringList { "connecting", "connected", "+30", "connecting", "+29",
            "connected", "+1", "connecting" }
                                      << QStringList { connected, lost };
        // The limit is inclusive: at exactly 60 s the minute is over.
        QTest::newRow("a minute later again")
            << QStringList { "connecting", "connected", "+60", "connecting" } << QStringList { connected, lost };
        QTest::newRow("none while home is in front")
            << QStringList { "front", "connecting", "connected", "connecting", "connected" } << none;
        // What was not shown does not hold the next one back.
        QTest::newRow("back from the home screen")
            << QStringList { "front", "connecting", "connected", "back", "connecting" } << QStringList { lost };
        QTest::newRow("switched off") << QStringList { "off", "connecting", "connected", "+61", "connecting" } << none;
        // The state is followed while the switch is off: the connection was not shown, yet its
        // loss is recognised. As nothing was told, no minute holds the loss back.
        QTest::newRow("switched on again")
            << QStringList { "off", "connecting", "connected", "on", "connecting" } << QStringList { lost };

        // What the minute held back: the connection as it is when the minute ends.
        // Every row starts alike: told of the connection, the agent loses it half a
        // minute later.
        const QStringList lostEarly { "connecting", "connected", "+30", "connecting" };
        // 30 + 29 = 59 s: the timer fires early here and must tell nothing.
        QTest::newRow("a loss inside the minute waits for its end")
            << lostEarly + QStringList { "+29" } << QStringList { connected };
        QTest::newRow("a loss inside the minute is told when it ends")
            << lostEarly + QStringList { "+29", "+1" } << QStringList { connected, lost };
        // Lost at 30 s, back at 40 s: at 60 s the state equals what was last told. The extra 120 s
        // show that nothing is left pending.
        QTest::newRow("a loss mended inside the minute")
            << lostEarly + QStringList { "+10", "connected", "+20", "+120" } << QStringList { connected };
        QTest::newRow("a loss that lasts is told once")
            << lostEarly + QStringList { "+30", "logs", "+60", "logs", "+120" } << QStringList { connected, lost };
        // Lost at 30 s, back at 40 s, lost again at 50 s: one title at 60 s for the final state,
        // not one for each change.
        QTest::newRow("the latest only") << lostEarly + QStringList { "+10", "connected", "+10", "connecting", "+10" }
                                         << QStringList { connected, lost };
        // The loss told at 61 s opens a new minute, so the reconnection at 71 s waits until 61 +
        // 60 = 121 s.
        QTest::newRow("a connection after a told loss") << QStringList { "connecting", "connected", "+61", "connecting",
            "+10", "connected", "+50" } << QStringList { connected, lost, connected };
        // The loss is told at 60 s, so the second minute lasts until 120 s; at 70 + 49 = 119 s the
        // reconnection still waits.
        QTest::newRow("what the end told starts the next minute")
            << lostEarly + QStringList { "+30", "+10", "connected", "+49" } << QStringList { connected, lost };
        QTest::newRow("and its end tells again") << lostEarly + QStringList { "+30", "+10", "connected", "+49", "+1" }
                                                 << QStringList { connected, lost, connected };
        QTest::newRow("stopped by the user inside the minute")
            << lostEarly + QStringList { "+10", "stop", "+20" } << QStringList { connected };
        // The stop drops the held loss, and connecting after a new start is not a loss, so 60 s
        // passes silently.
        QTest::newRow("stopped and started again inside the minute")
            << lostEarly + QStringList { "stop", "connecting", "+30" } << QStringList { connected };
        // The window is checked again when the minute ends, not just when the loss happens: it was
        // in the back at 30 s and is in front at 60 s.
        QTest::newRow("home in front when the minute ends")
            << lostEarly + QStringList { "front", "+30" } << QStringList { connected };
        QTest::newRow("switched off when the minute ends")
            << lostEarly + QStringList { "off", "+30" } << QStringList { connected };
    }
    void rules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);
        DesktopOptions options;
        const auto notifications = watching(options);
        for (const QString &what : steps)
            step(what, options, *notifications);
        // Compares the whole list, so a title too many or in the wrong order fails the row too.
        QCOMPARE(_notifier.titles, shown);
    }

    void textsNameTheConsole_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("told at once") << QStringList { "connecting", "connected", "+61", "connecting" };
        QTest::newRow("told when the minute ends")
            << QStringList { "connecting", "connected", "+30", "connecting", "+30" };
    }
    void textsNameTheConsole()
    {
        QFETCH(QStringList, steps);
        DesktopOptions options;
        const auto notifications = watching(options);
        for (const QString &what : steps)
            step(what, options, *notifications);
        QCOMPARE(_notifier.texts,
            QStringList({ QStringLiteral("代理已连接到 http://127.0.0.1:9"),
                QStringLiteral("与 http://127.0.0.1:9 的连接已断开，正在重新连接...") }));
        // A loss must reach the user also where a desktop lists an information silently.
        using Kind = DesktopNotifier::Kind;
        QCOMPARE(_notifier.kinds, QList<Kind>({ Kind::Information, Kind::Warning }));
    }

    void quietTimeEndsWithTheMinute_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("remainingMs");
        QTest::newRow("a loss half a minute in") << QStringList { "+30", "connecting" } << 30'000;
        // The "+15" step fires the timer at 45 s, which sets it again for 60 - 45 = 15 s. The
        // reconnection that follows must neither stop nor lengthen it.
        QTest::newRow("a reconnection keeps the end")
            << QStringList { "+30", "connecting", "+15", "connected" } << 15'000;
        // At 30 + 20 = 50 s the handler finds the minute unfinished and starts the timer for the
        // remaining 10 s.
        QTest::newRow("an early timer waits for the rest") << QStringList { "+30", "connecting", "+20" } << 10'000;
    }
    void quietTimeEndsWithTheMinute()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, remainingMs);
        DesktopOptions options;
        const auto notifications = watching(options);
        step(QStringLiteral("connecting"), options, *notifications);
        step(QStringLiteral("connected"), options, *notifications);
        // Telling a title does not start the timer; it runs once a change has been held back.
        QVERIFY(!quietTimer(*notifications)->isActive());
        for (const QString &what : steps)
            step(what, options, *notifications);
        QVERIFY(quietTimer(*notifications)->isActive());
        // interval() is the length the timer was given; remainingTime() would shrink with real
        // time and make the comparison unsteady.
        QCOMPARE(quietTimer(*notifications)->interval(), remainingMs);
    }

    void quietTimeEndsOnItsOwn()
    {
        // The one real tick: the end of the quiet time is a timer of the event loop.
        DesktopOptions options;
        const auto notifications = watching(options);
        _agent.pollStatus(true, false);
        _agent.pollStatus(true, true);
        // Leaves 1 ms of the minute, so the real timer started by the next poll is due almost at
        // once.
        _now += 59'999ms;
        _agent.pollStatus(true, false);
        // The handler asks the test's clock, not the real one. Without this step it would find the
        // minute unfinished each time and keep waiting.
        _now += 1ms;
        // Moving the clock alone tells nothing; the second title needs the event loop, which
        // QTRY_COMPARE runs.
        QCOMPARE(_notifier.titles.size(), 1);
        QTRY_COMPARE(_notifier.titles.size(), 2);
        QCOMPARE(_notifier.titles.last(), QStringLiteral("连接已断开"));
    }

    void countsFromTheStateWhenGiven()
    {
        // Already connected when the notifications start: a later loss is news, the
        // connection before them is not.
        _agent.pollStatus(true, true);
        DesktopOptions options;
        const auto notifications = watching(options);
        QVERIFY(_notifier.titles.isEmpty());
        // No time has passed since the start, yet the loss is told at once, because no earlier
        // title opened a minute.
        _agent.pollStatus(true, false);
        QCOMPARE(_notifier.titles, QStringList { QStringLiteral("连接已断开") });
    }
};

QTEST_MAIN(TestConnectionNotifications)
#include "tst_connection_notifications.moc"
