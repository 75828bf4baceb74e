// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "fake_desktop_notifier.h"
#include "scripted_agent.h"

#include "app/close_to_tray.h"
#include "app/desktop_options.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

// Closing the window while the agent runs: hidden in the tray only with a running
// agent, a tray and the user's consent, told once; otherwise closed.
class TestCloseToTray : public QObject
{
    Q_OBJECT

    ScriptedAgent _agent;
    FakeDesktopNotifier _notifier;

    void setRunning(bool running)
    {
        _agent.pollStatus(running, running);
        QCOMPARE(_agent.service->isRunning(), running);
    }

private Q_SLOTS:
    void init()
    {
        _notifier = {};
        QVERIFY(_agent.load());
    }
    void cleanup() { _agent.unload(); }

    void closing_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("keepRunning");
        QTest::addColumn<bool>("staysInTray");
        QTest::newRow("running, tray, option on") << true << true << true << true;
        QTest::newRow("stopped") << false << true << true << false;
        QTest::newRow("no tray") << true << false << true << false;
        QTest::newRow("option off") << true << true << false << false;
    }
    void closing()
    {
        QFETCH(bool, running);
        QFETCH(bool, tray);
        QFETCH(bool, keepRunning);
        QFETCH(bool, staysInTray);
        DesktopOptions options;
        options.setKeepRunningInTray(keepRunning);
        _agent.platform->systemTray->available = tray;
        CloseToTray closeToTray(options, _notifier);
        closeToTray.setAgentService(_agent.service.get());
        setRunning(running);
        QWindow window;
        window.show();
        closeToTray.watch(&window);

        // Closed as the desktop closes it, inside the running app, which ends when
        // its last window closes (and says so only while it runs).
        QSignalSpy lastClosed(qGuiApp, &QGuiApplication::lastWindowClosed);
        bool closed = true;
        QMetaObject::invokeMethod(
            qGuiApp,
            [&] {
                closed = window.close();
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
        QCoreApplication::exec();
        QCOMPARE(lastClosed.count(), staysInTray ? 0 : 1);
        QCOMPARE(closed, !staysInTray);
        QVERIFY(!window.isVisible());
        QCOMPARE(_notifier.titles.size(), staysInTray ? 1 : 0);
        QCOMPARE(options.trayHintShown(), staysInTray);
        // Closing never stops the agent.
        QCOMPARE(_agent.core.callCount("StopAgent"), 0);
    }

    void hintOnlyTheFirstTime()
    {
        DesktopOptions options;
        CloseToTray closeToTray(options, _notifier);
        closeToTray.setAgentService(_agent.service.get());
        setRunning(true);
        QWindow window;
        closeToTray.watch(&window);
        for (int i = 0; i < 2; ++i) {
            window.show();
            QVERIFY(!window.close());
            QVERIFY(!window.isVisible());
        }
        QCOMPARE(_notifier.titles, QStringList { QStringLiteral("Vantrel 仍在运行") });
        QVERIFY(_notifier.texts.first().contains(QStringLiteral("托盘")));

        // Told on an earlier run: not again.
        FakeDesktopNotifier later;
        DesktopOptions again;
        CloseToTray nextRun(again, later);
        nextRun.setAgentService(_agent.service.get());
        nextRun.watch(&window);
        window.show();
        QVERIFY(!window.close());
        QVERIFY(later.titles.isEmpty());
    }

    void followsTheAgentAtEveryClose()
    {
        DesktopOptions options;
        CloseToTray closeToTray(options, _notifier);
        closeToTray.setAgentService(_agent.service.get());
        QWindow window;
        closeToTray.watch(&window);
        setRunning(true);
        window.show();
        QVERIFY(!window.close());
        // Stopped from the tray meanwhile: closing now ends the app.
        setRunning(false);
        window.show();
        QVERIFY(window.close());
        // The tray went away while the agent runs: closing ends the app too.
        setRunning(true);
        _agent.platform->systemTray->available = false;
        window.show();
        QVERIFY(window.close());
    }
};

QTEST_MAIN(TestCloseToTray)
#include "tst_close_to_tray.moc"
