// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "accessible_tree.h"
#include "await_task.h"
#include "captured_log.h"
#include "fake_console.h"
#include "page_window.h"
#include "screenshots.h"
#include "scripted_agent.h"
#include "scripted_check.h"
#include "user_input.h"

#include "agent/agent_service.h"
#include "common/build_settings.h"
#include "console/update_service.h"
#include "pages/config_page_state.h"
#include "platform/platform_services.h"
#include "platform/xdg_autostart.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using AccessibleTree::presents;

// Drives the settings page in an offscreen window by clicks, keys and accessibility actions, then
// compares what its items show with what the fake platform, the scripted core and the scripted
// update check recorded. init() loads an agent service with a known node id and sets the check to
// answer "same version"; a test changes these fakes and then calls show(). show() loads the page
// around the agent service and afterwards puts the scripted check into the page's state. cleanup()
// lets a held check go, drops the page and unloads the agent last, since the page was given a
// plain pointer to its service.
const QString nodeId = QStringLiteral("6f1c2a9e-3b7d-4c55-9a1e-2d8b7c4e0f13");

// The fields in order are the current version, the latest version, whether there is an update, and
// the download address, which stays empty here.
UpdateInfo sameVersion()
{
    return { QStringLiteral("1.0.0"), QStringLiteral("1.0.0"), false, {} };
}

// The update flag is set by hand and not worked out from the two versions. The dialog test expects
// 1.1.0 as the latest and 1.0.0 as the current version.
UpdateInfo newerVersion()
{
    return { QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), true,
        QStringLiteral("http://127.0.0.1:8787/download/app/vantrel-linux-x86_64.deb") };
}

}

// The settings screen offscreen, driven as a user drives it, with a scriptable
// agent core for its version and a scripted update check.
class TestConfigPage : public QObject
{
    Q_OBJECT

    ScriptedAgent _agent;
    // Has to be reset before _agent is unloaded, because the page works with the service that
    // _agent owns.
    PageWindow _shown;
    // One object serves the whole class, so what a test sets here would reach the next one if
    // init() did not set it back. With hold set, a check waits until gate.opened() is emitted.
    ScriptedCheck _check;

    QQuickWindow *window() const { return _shown.window(); }
    QQuickItem *page() const { return _shown.page(); }
    // Searches from the window and not from the page, so the same helper serves the rows, the
    // toast's text and the buttons of the dialog.
    QQuickItem *item(const char *name) const { return UserInput::findItem(window(), QString::fromLatin1(name)); }
    ConfigPageState *state() const { return page()->property("state").value<ConfigPageState *>(); }
    // Gives an empty string when the item can be clicked, otherwise the reason, such as
    // "'updateRow' is disabled".
    QString whyNotClickable(const char *name) const
    {
        return UserInput::whyNotClickable(window(), QString::fromLatin1(name));
    }
    // A Qt Quick dialog is a popup, which is a QObject but not an item, so it is found by object
    // name in the object tree and not with item().
    QObject *dialog() const { return window()->findChild<QObject *>(QStringLiteral("updateDialog")); }
    // A hidden toast reads as an empty string, like a missing one. Tests can therefore poll for a
    // text while the toast is still on its way, and an empty expectation means that no toast is
    // showing.
    QString toastText() const
    {
        QQuickItem *text = item("toastText");
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }
    // The toast as shown: its fill, then the colour of its text.
    QPair<QColor, QColor> toastColours() const
    {
        // The fill belongs to the toast's background item, so it takes two steps to reach: first
        // the toast as a plain object, then its background property.
        auto *fill
            = window()->findChild<QObject *>(QStringLiteral("toast"))->property("background").value<QQuickItem *>();
        return { fill->property("color").value<QColor>(), item("toastText")->property("color").value<QColor>() };
    }

    // Scrolls the screen until the control is in sight, as a user does before
    // clicking a row below the first cards.
    void scrollTo(const char *name) const
    {
        QQuickItem *scroller = item("configScroller");
        QQuickItem *target = item(name);
        // How far the control's lower edge lies below the visible area. With the edge at 700 in a
        // scroller 600 high this is 100, and contentY grows by 116, which leaves a margin of 16
        // under the control. At zero or less nothing moves, so this only scrolls down.
        const qreal below = target->mapToItem(scroller, QPointF(0, target->height())).y() - scroller->height();
        if (below > 0)
            scroller->setProperty("contentY", scroller->property("contentY").toReal() + below + 16);
    }

    // Whatever the page reads while it opens, such as the library's version, has to be scripted
    // before this call. A failed check in here ends this helper only, and the calling test runs on
    // with the failure recorded.
    void show()
    {
        // load() answers with the reason for a failure, empty on success. Ownership of the service
        // stays with _agent.
        const QString why = _shown.load(
            QStringLiteral("ConfigPage.qml"), { { "agentService", QVariant::fromValue(_agent.service.get()) } });
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The state exists only once the page is loaded, so the check is replaced afterwards, in
        // time for the test's first click on the update row.
        state()->_check = _check.check();
    }

    // The update row as it stands between checks: its action icon, clickable.
    void verifyIdle()
    {
        // Looks once, without waiting, so a test must first have waited for the check to end.
        QVERIFY(!state()->checking());
        QVERIFY(!item("updateRing")->isVisible());
        QVERIFY(item("updateIcon")->isVisible());
        QCOMPARE(whyNotClickable("updateRow"), QString());
    }

private Q_SLOTS:
    void init()
    {
        _agent.reset(QString());
        _agent.core.setAnswer("GetVersion", "1.0.0");
        // Stored before loadService(), so that the service finds the id while it loads. The
        // comparison after the load shows that the stored id was taken over.
        _agent.platform->preferences->values.insert(QStringLiteral("node_id"), nodeId);
        QVERIFY(_agent.loadService());
        QCOMPARE(_agent.service->nodeId(), nodeId);
        // Back to a check that answers at once with "same version", whatever the previous test or
        // data row left.
        _check.calls = 0;
        _check.askedAbout.clear();
        _check.hold = false;
        _check.result = sameVersion();
    }
    void cleanup()
    {
        // Qt Test runs cleanup() after a failed test too, so a check may still be waiting here.
        // Opening the gate lets it end; with nothing waiting, the signal has no effect.
        Q_EMIT _check.gate.opened();
        _shown.reset();
        _agent.unload();
    }

    // The first comparison shows that the service passed to load() reached the page's state.
    void backControlAsksToClose()
    {
        show();
        QCOMPARE(state()->agentService(), _agent.service.get());
        // The signal is looked up by its text signature, because the page is held as a plain
        // QQuickItem, which has no such member to point to.
        QSignalSpy back(page(), SIGNAL(backRequested()));
        CLICK_ITEM(window(), "backButton");
        QCOMPARE(back.size(), 1);
    }

    // Read once as the screen opens and shown as the library gave it; a library
    // that cannot tell it leaves the screen working with the reason in the row.
    void versionRowShowsTheLibrarysText_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // An empty text and a null pointer are different answers: the first shows an empty row,
        // the second the reason. This flag chooses which of the two the core is told to give.
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("1.0.0") << false << QStringLiteral("1.0.0");
        QTest::newRow("trailing white space kept") << QByteArray("1.0.0 \n") << false << QStringLiteral("1.0.0 \n");
        QTest::newRow("empty") << QByteArray("") << false << QString();
        QTest::newRow("unreadable") << QByteArray() << true
                                    << QStringLiteral("无法读取当前版本: 代理核心库返回了空指针");
    }
    void versionRowShowsTheLibrarysText()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, null);
        QFETCH(QString, shown);
        // Replaces the 1.0.0 that init() scripted. This must happen before show(), since the
        // version is read as the page opens.
        if (null)
            _agent.core.setNullAnswer("GetVersion");
        else
            _agent.core.setAnswer("GetVersion", answer);
        show();
        QCOMPARE(item("versionRowSubtitle")->property("text").toString(), shown);
        // One call covers the whole opening, the null answer included: the page does not ask again
        // after a failure.
        QCOMPARE(_agent.core.callCount("GetVersion"), 1);
        // The rest of the screen works.
        CLICK_ITEM(window(), "websiteRow");
        QCOMPARE(_agent.platform->urlOpener->opened.size(), 1);
    }

    void checkComparesTheVersionReadAtOpening()
    {
        // The trailing space marks the text. If the version were trimmed on its way to the check,
        // askedAbout would hold "1.0.0" and the comparison below would fail.
        _agent.core.setAnswer("GetVersion", "1.0.0 ");
        show();
        CLICK_ITEM(window(), "updateRow");
        QTRY_COMPARE(toastText(), QStringLiteral("已是最新版本"));
        QCOMPARE(_check.askedAbout, QStringList { QStringLiteral("1.0.0 ") });
        // Still one call after the check, so the click used the text kept from the opening and did
        // not ask the library again.
        QCOMPARE(_agent.core.callCount("GetVersion"), 1);
    }

    // Without a version there is nothing to compare: no check, a failure toast.
    void checkWithoutVersionFailsAtOnce()
    {
        _agent.core.setNullAnswer("GetVersion");
        show();
        CLICK_ITEM(window(), "updateRow");
        // The toast puts its own prefix before the same reason that the version row shows.
        QTRY_COMPARE(toastText(), QStringLiteral("检查更新失败: 无法读取当前版本: 代理核心库返回了空指针"));
        QCOMPARE(_check.calls, 0);
        verifyIdle();
    }

    void secondClickWhileCheckingDoesNothing()
    {
        // Set before the click, so the check stops at the gate and the running state lasts as long
        // as the test needs to look at it.
        _check.hold = true;
        show();
        verifyIdle();
        CLICK_ITEM(window(), "updateRow");
        QVERIFY(state()->checking());
        QVERIFY(item("updateRing")->isVisible());
        QVERIFY(!item("updateIcon")->isVisible());
        QCOMPARE(item("updateRing")->width(), 16.0);
        QCOMPARE(whyNotClickable("updateRow"), QStringLiteral("'updateRow' is disabled"));
        // Neither a click nor a call from anywhere else starts a second check.
        QTest::mouseClick(window(), Qt::LeftButton, {}, item("updateRow")->mapToScene({ 20, 20 }).toPoint());
        // Calling the state directly goes past the disabled row, so the state itself has to turn
        // down a second check while one is running.
        state()->checkUpdate();
        QCOMPARE(_check.calls, 1);

        // Lets the held check finish. The count stays at 1 afterwards, so the two ignored attempts
        // were dropped and not queued for later.
        Q_EMIT _check.gate.opened();
        QTRY_VERIFY(!state()->checking());
        QCOMPARE(_check.calls, 1);
    }

    // Whatever the check ends in, the row is idle again; with a newer version it is
    // already idle behind the dialog.
    void rowIdleAgainAfterEveryOutcome_data()
    {
        // An optional without a value stands for a check that failed, as the "failure" row uses
        // it.
        QTest::addColumn<std::optional<UpdateInfo>>("result");
        QTest::addColumn<QString>("toast");
        // A confirmation shows plain, on the screen's own background; a failure in
        // the error style, light text on red.
        QTest::addColumn<QColor>("toastFill");
        QTest::addColumn<QColor>("toastInk");
        QTest::addColumn<bool>("offered");
        QTest::newRow("same version") << std::optional(sameVersion()) << QStringLiteral("已是最新版本")
                                      << QColor(0xFFFFFF) << QColor(0x020817) << false;
        QTest::newRow("failure") << std::optional<UpdateInfo>() << QStringLiteral("检查更新失败: 无法连接")
                                 << QColor(0xEF4444) << QColor(0xF8FAFC) << false;
        // A newer version is announced by the dialog and not by a toast, so the expected text is
        // empty and the two invalid colours are never compared.
        QTest::newRow("newer version") << std::optional(newerVersion()) << QString() << QColor() << QColor() << true;
    }
    void rowIdleAgainAfterEveryOutcome()
    {
        QFETCH(std::optional<UpdateInfo>, result);
        QFETCH(QString, toast);
        QFETCH(QColor, toastFill);
        QFETCH(QColor, toastInk);
        QFETCH(bool, offered);
        _check.result = result;
        show();
        CLICK_ITEM(window(), "updateRow");
        QTRY_VERIFY(!state()->checking());
        // Compared once, without polling: by the time checking() turns false the toast has to be
        // showing, and for a newer version the dialog has to be visible.
        QCOMPARE(toastText(), toast);
        if (!toast.isEmpty())
            QCOMPARE(toastColours(), qMakePair(toastFill, toastInk));
        QCOMPARE(dialog()->property("visible").toBool(), offered);
        if (offered) {
            QCOMPARE(item("updateDialogLine0")->property("text").toString(), QStringLiteral("最新版本: 1.1.0"));
            QCOMPARE(item("updateDialogLine1")->property("text").toString(), QStringLiteral("当前版本: 1.0.0"));
            // The dialog is dismissed and seen to be gone before verifyIdle() asks whether the row
            // behind it can be clicked.
            CLICK_ITEM(window(), "updateLaterButton");
            QTRY_VERIFY(!dialog()->property("visible").toBool());
        }
        verifyIdle();
    }

    void closedScreenShowsNothingLater()
    {
        // Made first, so that it also collects messages logged while the page is being destroyed
        // and when the late answer arrives.
        const CapturedLog log;
        _check.hold = true;
        // The outcome that would open a dialog, so an answer reaching a page that is gone would
        // have the most to touch.
        _check.result = newerVersion();
        show();
        CLICK_ITEM(window(), "updateRow");
        QVERIFY(state()->checking());
        // The order matters: the page goes while its check is still waiting, and only then does
        // the gate open. The two turns of the event loop after it give queued work the chance to
        // run before the log is read.
        _shown.reset();
        Q_EMIT _check.gate.opened();
        QCoreApplication::processEvents();
        QTest::qWait(0);
        QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.value(0).text));
    }

    // The real check through the screen: a download server without a version file,
    // or with one that is no text in its charset, is a failure with its reason, not
    // an update.
    void unreadableVersionFileIsAFailure_data()
    {
        QTest::addColumn<ScriptedAnswer>("versionFile");
        QTest::addColumn<QString>("toast");
        // The fields are status, headers and body. The server does answer here, with a page of
        // HTML, so the row shows that an error status counts as a failure and its body is not
        // taken for a version.
        QTest::newRow("missing") << ScriptedAnswer { 404, { "Content-Type: text/html" }, "<h1>Not Found</h1>" }
                                 << QStringLiteral("检查更新失败: 下载服务器没有提供版本信息 (404)");
        // The byte 0xFF occurs in no valid UTF-8 text, so the file cannot be decoded although it
        // begins like a version and comes with status 200.
        QTest::newRow("bad byte") << ScriptedAnswer { 200, { "Content-Type: text/plain; charset=utf-8" }, "1.2.\xff" }
                                  << QStringLiteral("检查更新失败: 下载服务器的版本文件不是有效的 UTF-8 文本");
    }
    void unreadableVersionFileIsAFailure()
    {
        QFETCH(ScriptedAnswer, versionFile);
        QFETCH(QString, toast);
        FakeConsole server;
        server.script("/VERSION", versionFile);
        show();
        // Has to follow show(), which has just put in the scripted check. The address is captured
        // by value, so the function does not depend on the server object.
        state()->_check
            = [url = server.url()](QString current) { return UpdateService::checkUpdateAt(std::move(current), url); };
        CLICK_ITEM(window(), "updateRow");
        QTRY_COMPARE(toastText(), toast);
        QVERIFY(!dialog()->property("visible").toBool());
        verifyIdle();
    }

    void websiteRowOpensTheConsole()
    {
        show();
        // The row goes by the address set for the build, while the connection card shows the one
        // the agent service holds.
        QCOMPARE(item("websiteRowSubtitle")->property("text").toString(), BuildSettings::consoleBaseUrl());
        CLICK_ITEM(window(), "websiteRow");
        QCOMPARE(_agent.platform->urlOpener->opened, QList<QUrl> { QUrl(BuildSettings::consoleBaseUrl()) });
    }

    // The connection card tells whether a token is stored, never the token, and
    // follows the agent service as it loads.
    void connectionCardShowsWhatTheAgentHolds()
    {
        show();
        QCOMPARE(item("consoleRowSubtitle")->property("text").toString(), QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(item("tokenRowSubtitle")->property("text").toString(), QStringLiteral("未保存"));
        // Stored while the page is open. The row follows once the service has reloaded, and
        // awaitTask() waits for that, so the text can be compared at once.
        _agent.platform->credentials->values.insert(QStringLiteral("token"), QStringLiteral("secret-agent-token"));
        awaitTask(_agent.service->reloadConfig());
        QCOMPARE(item("tokenRowSubtitle")->property("text").toString(), QStringLiteral("已保存"));
        // Goes through the items below the page, not only the token row. An item without a text
        // property reads as an empty string and passes.
        const QList<QQuickItem *> items = page()->findChildren<QQuickItem *>();
        for (const QQuickItem *found : items)
            QVERIFY(!found->property("text").toString().contains(QStringLiteral("secret-agent-token")));
    }

    void nodeIdCopiesOnClick()
    {
        show();
        QCOMPARE(item("nodeIdRowSubtitle")->property("text").toString(), nodeId);
        CLICK_ITEM(window(), "nodeIdRow");
        QCOMPARE(QGuiApplication::clipboard()->text(), nodeId);
        // The clipboard is compared straight after the click, while the toast is given time to
        // appear.
        QTRY_COMPARE(toastText(), QStringLiteral("已复制 ") + nodeId);
    }

    // The desktop switches show what is stored, changed by a click or by Space.
    void desktopSwitchesStoreTheirOption_data()
    {
        QTest::addColumn<QString>("switchName");
        QTest::addColumn<QString>("key");
        QTest::newRow("keep running in the tray") << "keepRunningSwitch"
                                                  << "desktop/keepRunningInTray";
        QTest::newRow("connection notifications") << "notificationsSwitch"
                                                  << "desktop/connectionNotifications";
    }
    void desktopSwitchesStoreTheirOption()
    {
        QFETCH(QString, switchName);
        QFETCH(QString, key);
        show();
        QQuickItem *control = UserInput::findItem(window(), switchName);
        // init() stores only the node id, so this also shows the default: an option without a
        // stored value counts as on.
        QVERIFY(control->property("checked").toBool());
        scrollTo("desktopCard");

        const QString why = UserInput::click(window(), switchName);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // Options are stored as the texts "true" and "false". From on, the click stores "false",
        // Space stores "true" and the accessibility toggle stores "false" again, so each way of
        // switching is seen to change the value.
        QCOMPARE(_agent.platform->preferences->values.value(key), QStringLiteral("false"));
        QVERIFY(!control->property("checked").toBool());

        // From the keyboard, as a user tabbing through the screen would.
        control->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window(), Qt::Key_Space);
        QCOMPARE(_agent.platform->preferences->values.value(key), QStringLiteral("true"));
        QVERIFY(control->property("checked").toBool());

        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(control);
        QCOMPARE(node->role(), QAccessible::CheckBox);
        QVERIFY(node->state().checkable);
        QVERIFY(node->state().checked);
        node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(_agent.platform->preferences->values.value(key), QStringLiteral("false"));
        // state() is asked again, because it returns a copy and the one read before the toggle
        // would still say checked.
        QVERIFY(!node->state().checked);
    }

    // Keeping the app in a tray needs one: without it the switch is off, takes no
    // click, and the row says why.
    void keepRunningFollowsTheTray_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }
    void keepRunningFollowsTheTray()
    {
        QFETCH(bool, tray);
        // Set before the page opens. Nothing is stored for the option, so without a tray it is the
        // missing tray alone that turns the switch off.
        _agent.platform->systemTray->available = tray;
        show();
        scrollTo("desktopCard");
        QQuickItem *control = item("keepRunningSwitch");
        QCOMPARE(control->property("checked").toBool(), tray);
        QCOMPARE(item("keepRunningRowNote")->isVisible(), !tray);
        QCOMPARE(item("keepRunningRowNote")->property("text").toString(),
            tray ? QString() : QStringLiteral("此桌面没有系统托盘"));
        QCOMPARE(
            whyNotClickable("keepRunningSwitch"), tray ? QString() : QStringLiteral("'keepRunningSwitch' is disabled"));

        // A click at its place, whatever takes it there.
        QTest::mouseClick(window(), Qt::LeftButton, {},
            control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint());
        // With a tray the click turns the switch from on to off and stores "false". Without one
        // nothing is stored and value() gives an empty string. The switch ends up off in both
        // cases, so the stored value is what tells them apart.
        QCOMPARE(_agent.platform->preferences->values.value(QStringLiteral("desktop/keepRunningInTray")),
            tray ? QStringLiteral("false") : QString());
        QVERIFY(!control->property("checked").toBool());
    }

    void refusedOptionKeepsTheSwitch()
    {
        show();
        scrollTo("desktopCard");
        // Set only now, so that the page opens normally and just the click's attempt to store is
        // refused.
        _agent.platform->preferences->failure = QStringLiteral("无法保存偏好设置：/只读/Vantrel.conf");
        // Must be announced before the click. Qt Test also fails the test if the warning does not
        // come, so this checks that the refusal is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot store")));
        CLICK_ITEM(window(), "notificationsSwitch");
        QVERIFY(item("notificationsSwitch")->property("checked").toBool());
        QTRY_COMPARE(toastText(), QStringLiteral("无法保存偏好设置：/只读/Vantrel.conf"));
        QCOMPARE(window()->findChild<QObject *>(QStringLiteral("toast"))->property("variant").toString(),
            QStringLiteral("error"));
    }

    // Start at login on this desktop: the switch shows the autostart entry as it
    // is on disk, whatever was clicked.
    void loginStartupSwitchShowsTheEntry()
    {
        QTemporaryDir config;
        const QString folder = config.filePath(QStringLiteral("autostart"));
        const QString entry = config.filePath(QStringLiteral("autostart/com.vantrel.Vantrel.desktop"));
        // Puts the real autostart code in place of the fake, working in a temporary folder. The
        // autostart folder does not exist yet, so the first click has to create it along with the
        // entry.
        PlatformServices::setLoginStartup(std::make_shared<XdgAutostart>(folder, QStringLiteral("/usr/bin/vantrel")));
        show();
        scrollTo("desktopCard");
        QVERIFY(!item("loginStartupSwitch")->property("checked").toBool());

        CLICK_ITEM(window(), "loginStartupSwitch");
        QVERIFY(QFile::exists(entry));
        QVERIFY(item("loginStartupSwitch")->property("checked").toBool());

        // Disabled by hand while the app was closed: the next opening shows it off.
        _shown.reset();
        QFile file(entry);
        QVERIFY(file.open(QIODevice::Append));
        // In the XDG autostart specification an entry with Hidden=true counts as absent. The file
        // is still there, so a switch that went by its existence alone would wrongly show on.
        file.write("Hidden=true\n");
        file.close();
        show();
        scrollTo("desktopCard");
        QVERIFY(!item("loginStartupSwitch")->property("checked").toBool());
        CLICK_ITEM(window(), "loginStartupSwitch");
        QVERIFY(item("loginStartupSwitch")->property("checked").toBool());
        // The click before this one turned the hidden entry on again; this one turns it off, which
        // removes the file and does not just hide it.
        CLICK_ITEM(window(), "loginStartupSwitch");
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!item("loginStartupSwitch")->property("checked").toBool());
    }

    void loginStartupRefusedShowsOffAndWhy()
    {
        QTemporaryDir config;
        // A folder that is a file: no user, not even root, can write the entry.
        QFile blocker(config.filePath(QStringLiteral("blocked")));
        // Opening for writing is what creates the empty file on disk.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString folder = config.filePath(QStringLiteral("blocked/autostart"));
        PlatformServices::setLoginStartup(std::make_shared<XdgAutostart>(folder, QStringLiteral("/usr/bin/vantrel")));
        show();
        scrollTo("desktopCard");
        CLICK_ITEM(window(), "loginStartupSwitch");
        QVERIFY(!item("loginStartupSwitch")->property("checked").toBool());
        QTRY_COMPARE(toastText(),
            QStringLiteral("无法写入开机启动项：") + folder + QStringLiteral("/com.vantrel.Vantrel.desktop"));
        QCOMPARE(window()->findChild<QObject *>(QStringLiteral("toast"))->property("variant").toString(),
            QStringLiteral("error"));
    }

    // The fake stands in where a refusal must come after a change was made.
    void loginStartupReadBackAfterARefusal()
    {
        _agent.platform->loginStartup->enabled = true;
        show();
        scrollTo("desktopCard");
        QVERIFY(item("loginStartupSwitch")->property("checked").toBool());
        // Set after the page has opened with the switch on. The click asks for off and is refused,
        // so the switch has to return to what the fake still reports.
        _agent.platform->loginStartup->failure = QStringLiteral("无法删除开机启动项：/x");
        CLICK_ITEM(window(), "loginStartupSwitch");
        QVERIFY(item("loginStartupSwitch")->property("checked").toBool());
        QTRY_COMPARE(toastText(), QStringLiteral("无法删除开机启动项：/x"));
    }

    void logRowOpensTheLog()
    {
        show();
        scrollTo("desktopCard");
        QSignalSpy requested(page(), SIGNAL(logRequested()));
        CLICK_ITEM(window(), "logRow");
        QCOMPARE(requested.size(), 1);
        item("logRow")->forceActiveFocus(Qt::TabFocusReason);
        // A focused row answers to the keyboard as well, so the count goes from 1 to 2. The
        // diagnosis row is tried with Return in place of Space.
        QTest::keyClick(window(), Qt::Key_Space);
        QCOMPARE(requested.size(), 2);
    }

    void diagnosisRowOpensTheDiagnosis()
    {
        show();
        scrollTo("diagnosisRow");
        QCOMPARE(item("diagnosisRowTitle")->property("text").toString(), QStringLiteral("网络诊断"));
        QSignalSpy requested(page(), SIGNAL(diagnosisRequested()));
        CLICK_ITEM(window(), "diagnosisRow");
        QCOMPARE(requested.size(), 1);
        item("diagnosisRow")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window(), Qt::Key_Return);
        QCOMPARE(requested.size(), 2);
    }

    void contentIsAtMost600Wide()
    {
        show();
        window()->resize(900, 720);
        // The page is given the window's new size by hand, so the test does not rely on it
        // following the window.
        page()->setSize(window()->size());
        QTRY_COMPARE(item("aboutCard")->width(), 600.0);
        QCOMPARE(item("connectionCard")->width(), 600.0);
        QCOMPARE(item("desktopCard")->width(), 600.0);
        // Centred: (900 - 600) / 2 leaves 150 on either side.
        QCOMPARE(item("aboutCard")->mapToScene({}).x(), 150.0);
    }

    void everyControlHasAnAccessibleRoleAndName()
    {
        _check.hold = true;
        show();
        QVERIFY(presents(item("backButton"), QAccessible::Button, QStringLiteral("返回")));
        // Rows that only inform are static text whose name joins title and value, while rows that
        // can be pressed are buttons named by their title alone.
        QVERIFY(presents(item("versionRow"), QAccessible::StaticText, QStringLiteral("当前版本: 1.0.0")));
        QVERIFY(presents(item("updateRow"), QAccessible::Button, QStringLiteral("检查更新")));
        QVERIFY(presents(item("websiteRow"), QAccessible::Button, QStringLiteral("官网")));
        QVERIFY(
            presents(item("consoleRow"), QAccessible::StaticText, QStringLiteral("控制台地址: http://127.0.0.1:9")));
        QVERIFY(presents(item("tokenRow"), QAccessible::StaticText, QStringLiteral("代理令牌: 未保存")));
        QVERIFY(presents(item("nodeIdRow"), QAccessible::Button, QStringLiteral("节点标识")));

        // A press through the accessibility interface starts the check, as a click does.
        QAccessibleInterface *update = QAccessible::queryAccessibleInterface(item("updateRow"));
        update->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(_check.calls, 1);
        QVERIFY(presents(item("updateRing"), QAccessible::Animation, QStringLiteral("加载中")));
        // While it runs, the ring reads as busy and a second press starts nothing.
        update->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(_check.calls, 1);
    }

    void screenshots_data() { Screenshots::addAppearances(); }
    void screenshots()
    {
        // Pictures are made on request only; an ordinary run skips this test.
        if (!Screenshots::wanted())
            QSKIP("VANTREL_SCREENSHOT_DIR is not set");
        QFETCH(bool, dark);
        const QString suffix = Screenshots::useAppearance(dark);
        // Holding the check keeps the ring on screen for the second picture. Opening the gate
        // later brings up the dialog for the third.
        _check.hold = true;
        _check.result = newerVersion();
        show();
        QVERIFY(Screenshots::save(window(), QStringLiteral("settings-idle") + suffix));
        CLICK_ITEM(window(), "updateRow");
        QVERIFY(Screenshots::save(window(), QStringLiteral("settings-checking") + suffix));
        Q_EMIT _check.gate.opened();
        // A popup's opened property turns true only after its enter transition, unlike visible, so
        // the picture does not catch the dialog halfway in.
        QTRY_VERIFY(dialog()->property("opened").toBool());
        QVERIFY(Screenshots::save(window(), QStringLiteral("update-dialog") + suffix));
        // The appearance outlasts the page, so it is set back to light for the tests that follow.
        Screenshots::setDark(false);
    }

    void desktopScreenshots_data() { Screenshots::addAppearances(); }
    void desktopScreenshots()
    {
        if (!Screenshots::wanted())
            QSKIP("VANTREL_SCREENSHOT_DIR is not set");
        QFETCH(bool, dark);
        const QString suffix = Screenshots::useAppearance(dark);
        // One option on and another off, so that the picture shows a switch in both positions.
        _agent.platform->loginStartup->enabled = true;
        _agent.platform->preferences->values.insert(
            QStringLiteral("desktop/connectionNotifications"), QStringLiteral("false"));
        show();
        QQuickItem *scroller = item("configScroller");
        // Scrolls to the very end: content 1200 high in a scroller of 720 gives a contentY of 480.
        scroller->setProperty(
            "contentY", scroller->property("contentHeight").toReal() - scroller->property("height").toReal());
        QVERIFY(Screenshots::save(window(), QStringLiteral("settings-desktop") + suffix));
        Screenshots::setDark(false);
    }
};

// Runs the private slots in the order they are declared, with init() and cleanup() around each
// test and each of its data rows.
QTEST_MAIN(TestConfigPage)
#include "tst_config_page.moc"
