// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "scripted_agent.h"

#include "app/tray_model.h"
#include "tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The tray's menu as the desktop shows it: its entries follow the model, and
// choosing one does what the model does.
class TestTrayIcon : public QObject
{
    Q_OBJECT

    ScriptedAgent _agent;

    // Separators are dropped and a disabled entry gets the prefix "(off) ", so one list comparison
    // checks order, wording and enabled state together.
    static QStringList entries(const TrayIcon &icon)
    {
        QStringList texts;
        for (const QAction *action : icon._menu.actions()) {
            if (!action->isSeparator())
                texts << (action->isEnabled() ? QString() : QStringLiteral("(off) ")) + action->text();
        }
        return texts;
    }

private Q_SLOTS:
    void init() { QVERIFY(_agent.load()); }
    void cleanup() { _agent.unload(); }

    void menuFollowsTheModelAndActsThroughIt()
    {
        // The model is declared before the icon that refers to it, so it is destroyed after it.
        TrayModel model;
        model.setSignedIn(true);
        TrayIcon icon(model);
        QCOMPARE(entries(icon), QStringList({ "(off) 未连接", "(off) 启动", "打开 Vantrel", "退出" }));

        // A service alone turns "(off) 启动" into "启动"; the status entry stays disabled throughout.
        model.setAgentService(_agent.service.get());
        QCOMPARE(entries(icon), QStringList({ "(off) 未连接", "启动", "打开 Vantrel", "退出" }));
        icon._toggle->trigger();
        // Polls while events are processed, so the start may complete after trigger() has
        // returned.
        QTRY_VERIFY(_agent.service->isRunning());
        QCOMPARE(_agent.core.callCount("StartAgent"), 1);
        QCOMPARE(entries(icon), QStringList({ "(off) 连接中...", "停止", "打开 Vantrel", "退出" }));
        QCOMPARE(icon._icon.toolTip(), QStringLiteral("Vantrel: 连接中..."));
        QVERIFY(!icon._icon.icon().isNull());

        // Counts both ways of opening: one from the menu entry, one from the Trigger activation
        // and none from Context, hence 2.
        QSignalSpy window(&model, &TrayModel::windowRequested);
        icon._open->trigger();
        Q_EMIT icon._icon.activated(QSystemTrayIcon::Trigger);
        // The context menu's own click opens nothing.
        Q_EMIT icon._icon.activated(QSystemTrayIcon::Context);
        QCOMPARE(window.count(), 2);

        QSignalSpy quit(&model, &TrayModel::quitRequested);
        icon._quit->trigger();
        QCOMPARE(quit.count(), 1);
        // Nothing is awaited here, so StopAgent must already have been called when trigger()
        // returns.
        QCOMPARE(_agent.core.callCount("StopAgent"), 1);
    }
};

QTEST_MAIN(TestTrayIcon)
#include "tst_tray_icon.moc"
