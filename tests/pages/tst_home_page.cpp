// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "accessible_tree.h"
#include "page_window.h"
#include "screenshots.h"
#include "scripted_agent.h"
#include "scripted_check.h"
#include "user_input.h"

#include "agent/agent_service.h"
#include "common/uncaught_error.h"
#include "console/update_service.h"
#include "pages/config_page_state.h"
#include "pages/home_page_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMap>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <list>
#include <memory>
#include <optional>

namespace {
using namespace std::chrono_literals;

const QString serverUrl = QStringLiteral("https://console.vantrel.example");

LocalAddresses::Interfaces addresses(const QStringList &texts)
{
    LocalAddresses::Interfaces interfaces;
    for (const QString &text : texts)
        interfaces.append({ QHostAddress(text) });
    return interfaces;
}

}

// The signed-in view (home screen in its page stack) offscreen over the scriptable
// agent core, driven by clicks at the controls' positions.
class TestHomePage : public QObject
{
    Q_OBJECT

    ScriptedAgent _agent;
    PageWindow _shown;
    std::unique_ptr<QSignalSpy> _logouts;
    // What the start-up check of the next screen shown finds.
    UpdateService::Check _published;
    // Checks a test scripts: they outlive the screens that hold them, even when
    // a test stops half-way.
    std::list<ScriptedCheck> _checks;

    QQuickWindow *window() const { return _shown.window(); }
    QQuickItem *item(const char *name) const { return UserInput::findItem(window(), QString::fromLatin1(name)); }
    HomePageState *state() const { return item("homePage")->property("state").value<HomePageState *>(); }
    // The toast is a popup: not an item of the scene until it shows.
    QObject *toast() const { return window()->findChild<QObject *>(QStringLiteral("toast")); }
    bool toastShows(const QString &text, const QString &variant) const
    {
        return toast()->property("visible").toBool() && toast()->property("text").toString() == text
            && toast()->property("variant").toString() == variant;
    }
    QString text(const char *name) const { return item(name)->property("text").toString(); }
    QColor color(const char *name) const { return item(name)->property("color").value<QColor>(); }
    // How many popups of a kind the user sees in the window at once, whichever
    // screen made them.
    int shownPopups(const char *type) const
    {
        const QList<QObject *> objects = window()->findChildren<QObject *>();
        return int(std::count_if(objects.cbegin(), objects.cend(), [type](const QObject *object) {
            return QByteArray(object->metaObject()->className()).startsWith(type)
                && object->property("visible").toBool();
        }));
    }

    // Opens the settings screen by its button and waits until it has slid in: a
    // page stack takes no clicks while a page slides in or out.
    void openSettings()
    {
        CLICK_ITEM(window(), "settingsButton");
        QTRY_VERIFY(item("configPage") && item("configPage")->isVisible());
        QTRY_VERIFY(!_shown.page()->property("busy").toBool());
    }
    // The same, its update check scripted by `check`.
    void openSettings(ScriptedCheck &check)
    {
        openSettings();
        window()->findChild<ConfigPageState *>()->_check = check.check();
    }
    // Scrolls the settings down to the last card, as a user does, and opens the
    // page of one of its rows.
    void openFromSettings(const QString &row, const QString &page)
    {
        QQuickItem *scroller = item("configScroller");
        scroller->setProperty(
            "contentY", scroller->property("contentHeight").toReal() - scroller->property("height").toReal());
        const QString why = UserInput::click(window(), row);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTRY_VERIFY(UserInput::findItem(window(), page) && UserInput::findItem(window(), page)->isVisible());
        QTRY_VERIFY(!_shown.page()->property("busy").toBool());
    }
    // Back by the visible back control of the screen in front.
    void goBack(const QString &backButton, const QString &leaving)
    {
        const QString why = UserInput::click(window(), backButton);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTRY_VERIFY(!window()->findChild<QObject *>(leaving));
        QTRY_VERIFY(!_shown.page()->property("busy").toBool());
    }

    // A service whose polls only run when the test calls them.
    void makeService(const QString &server, const QStringList &ips)
    {
        QVERIFY(_agent.loadService(server, { 1h, 1h }, [ips] { return addresses(ips); }));
    }

    void show()
    {
        const QString why = _shown.loadView(QStringLiteral("app/SignedInView.qml"),
            { { "agentService", QVariant::fromValue(_agent.service.get()) } },
            [this](QQuickItem *view) { view->findChild<HomePageState *>()->_checkForUpdate = _published; });
        QVERIFY2(why.isEmpty(), qPrintable(why));
        _logouts = std::make_unique<QSignalSpy>(_shown.page(), SIGNAL(logoutRequested()));
        QTRY_VERIFY(state()->shown());
    }

    // Waits until the window has drawn nothing for a while: colour changes over.
    void settle(const int &frames)
    {
        int before = -1;
        for (int round = 0; round < 30 && frames != before; ++round) {
            before = frames;
            QTest::qWait(150);
        }
    }

    void screenshot(const QString &name) { QVERIFY(Screenshots::save(window(), name)); }

private Q_SLOTS:
    void init()
    {
        _agent.reset();
        _published = [](QString current) { return ScriptedAgent::published(current, current); };
    }
    void cleanup()
    {
        Screenshots::setDark(false);
        _logouts.reset();
        _shown.reset();
        _checks.clear();
        _agent.unload();
    }

    void startAndStopByTheButton()
    {
        makeService(serverUrl, {});
        show();
        QCOMPARE(text("statusText"), QStringLiteral("未连接"));
        QCOMPARE(color("statusText"), QColor(0x64748B));
        QCOMPARE(text("toggleButton"), QStringLiteral("启动"));
        QCOMPARE(item("toggleButton")->property("variant").toString(), QStringLiteral("primary"));
        QCOMPARE(item("toggleButton")->width(), 200.0);

        CLICK_ITEM(window(), "toggleButton");
        QCOMPARE(_agent.core.callCount("StartAgent"), 1);
        QCOMPARE(text("statusText"), QStringLiteral("连接中..."));
        QCOMPARE(color("statusText"), QColor(0xF59E0B));
        QCOMPARE(item("statusIcon")->property("name").toString(), QStringLiteral("loader"));
        // The label follows the running flag alone: it reads stop while connecting.
        QCOMPARE(text("toggleButton"), QStringLiteral("停止"));
        QCOMPARE(item("toggleButton")->property("variant").toString(), QStringLiteral("destructive"));
        QCOMPARE(item("toggleButton")->width(), 200.0);
        // The icon turns: clockwise, a little more each frame.
        QTRY_VERIFY(item("statusIcon")->rotation() > 0);

        _agent.pollStatus(true, true);
        QCOMPARE(text("statusText"), QStringLiteral("已连接"));
        QCOMPARE(color("statusText"), QColor(0x22C55E));
        QCOMPARE(item("statusIcon")->property("name").toString(), QStringLiteral("connected"));
        QCOMPARE(item("statusIcon")->rotation(), 0.0);
        // Fill and ring ease to the status colour at 10 and 30 per cent.
        QTRY_COMPARE(item("statusDisc")->property("color").value<QColor>(),
            QColor::fromRgbF(0x22 / 255.f, 0xC5 / 255.f, 0x5E / 255.f, 0.1f));

        CLICK_ITEM(window(), "toggleButton");
        QCOMPARE(_agent.core.callCount("StopAgent"), 1);
        QCOMPARE(text("statusText"), QStringLiteral("未连接"));
        QCOMPARE(text("toggleButton"), QStringLiteral("启动"));
        QCOMPARE(item("statusIcon")->rotation(), 0.0);
    }

    // The disc and the status text as shown, in either appearance: the status
    // colour, the fill (tinted while running, the muted background when stopped),
    // the 2-unit ring at 30 % and the halo at 20 % only while running.
    void discAndTextAsShown_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QColor>("statusColour");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("stoppedFill");
        for (const bool dark : { false, true }) {
            const QColor muted(dark ? 0x94A3B8 : 0x64748B);
            const QColor background(dark ? 0x020817 : 0xFFFFFF);
            const QColor stoppedFill(dark ? 0x1E293B : 0xF1F5F9);
            const char *appearance = dark ? "dark" : "light";
            QTest::addRow("%s, stopped", appearance) << dark << false << false << muted << background << stoppedFill;
            QTest::addRow("%s, connecting", appearance)
                << dark << true << false << QColor(0xF59E0B) << background << stoppedFill;
            QTest::addRow("%s, connected", appearance)
                << dark << true << true << QColor(0x22C55E) << background << stoppedFill;
        }
    }
    void discAndTextAsShown()
    {
        QFETCH(bool, dark);
        QFETCH(bool, running);
        QFETCH(bool, connected);
        QFETCH(QColor, statusColour);
        QFETCH(QColor, background);
        QFETCH(QColor, stoppedFill);
        Screenshots::setDark(dark);
        makeService(serverUrl, {});
        show();
        // Through a running state first, so that a stop is a change the disc eases out of.
        _agent.pollStatus(true, false);
        _agent.pollStatus(running, connected);
        const auto tint = [&statusColour](float alpha) {
            QColor tinted = statusColour;
            tinted.setAlphaF(alpha);
            return tinted;
        };
        QQuickItem *disc = item("statusDisc");
        QQuickItem *halo = item("statusHalo");
        QTRY_COMPARE(disc->property("color").value<QColor>(), running ? tint(0.1f) : stoppedFill);
        QTRY_COMPARE(halo->property("color").value<QColor>().alphaF(), running ? 0.2f : 0.f);
        if (running)
            QCOMPARE(halo->property("color").value<QColor>(), tint(0.2f));
        QVERIFY(halo->isVisible());
        QCOMPARE(halo->opacity(), 1.0);
        QObject *border = disc->property("border").value<QObject *>();
        QCOMPARE(border->property("width").toReal(), 2.0);
        QTRY_COMPARE(border->property("color").value<QColor>(), tint(0.3f));
        QCOMPARE(color("statusText"), statusColour);
        QCOMPARE(item("statusIcon")->property("color").value<QColor>(), statusColour);
        QTRY_COMPARE(color("homePage"), background);
    }

    // Fill, ring and halo change over 400 ms, no more and no less.
    void discChangesEaseOver400ms()
    {
        makeService(serverUrl, {});
        show();
        // Neither a child nor a property of its Behavior: found by its id in the disc's file.
        QQmlContext *disc = qmlContext(item("statusHalo"));
        QMap<QString, int> durations;
        for (const QString &easing : QStringList { "fillEasing", "borderEasing", "haloEasing" }) {
            QObject *animation = disc->objectForName(easing);
            durations.insert(easing, animation ? animation->property("duration").toInt() : -1);
        }
        const QMap<QString, int> expected { { QStringLiteral("fillEasing"), 400 },
            { QStringLiteral("borderEasing"), 400 }, { QStringLiteral("haloEasing"), 400 } };
        QCOMPARE(durations, expected);
    }

    void startRefusedShowsTheAgentsText()
    {
        makeService(serverUrl, {});
        show();
        _agent.core.setAnswer("StartAgent", R"({"error":"令牌无效"})");
        CLICK_ITEM(window(), "toggleButton");
        QTRY_VERIFY(toastShows(QStringLiteral("令牌无效"), QStringLiteral("error")));
        QVERIFY(item("toastText")->isVisible());
        QCOMPARE(text("statusText"), QStringLiteral("未连接"));
    }

    // The network moved and the agent's restart with the new addresses failed: the
    // user reads why as after a press of "启动", and sees it stopped.
    void failedRestartShowsAsAFailedStart()
    {
        auto machine = std::make_shared<QStringList>(QStringList { QStringLiteral("10.0.0.2") });
        QVERIFY(_agent.loadService(serverUrl, { 1h, 1h }, [machine] { return addresses(*machine); }));
        show();
        CLICK_ITEM(window(), "toggleButton");
        QTRY_COMPARE(text("statusText"), QStringLiteral("连接中..."));
        *machine = { QStringLiteral("192.168.1.5") };
        _agent.service->refreshAddresses();
        QCOMPARE(text("address_0"), QStringLiteral("192.168.1.5"));
        _agent.core.setAnswer("StartAgent", R"({"error":"令牌无效"})");
        runDetached("restart", _agent.service->restartWithNewAddresses());
        QTRY_VERIFY(toastShows(QStringLiteral("令牌无效"), QStringLiteral("error")));
        QVERIFY(item("toastText")->isVisible());
        QCOMPARE(text("statusText"), QStringLiteral("未连接"));
    }

    void addressBadgeCopiesOnClick()
    {
        makeService(serverUrl, { QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.20") });
        show();
        QCOMPARE(text("address_0"), QStringLiteral("10.0.0.5"));
        QCOMPARE(text("address_1"), QStringLiteral("192.168.1.20"));
        QGuiApplication::clipboard()->clear();

        CLICK_ITEM(window(), "address_1");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("192.168.1.20"));
        QTRY_VERIFY(toastShows(QStringLiteral("已复制 192.168.1.20"), QStringLiteral("plain")));
        QVERIFY(item("toastText")->isVisible());

        // Hovering shows the hand and, after the tooltip's delay, "点击复制".
        QQuickItem *badge = item("address_0");
        QCOMPARE(item("address_0Pointer")->cursor().shape(), Qt::PointingHandCursor);
        auto *tip = badge->findChild<QObject *>(QStringLiteral("address_0ToolTip"));
        QVERIFY(tip);
        QVERIFY(!tip->property("visible").toBool());
        QTest::mouseMove(window(), badge->mapToScene(QPointF(badge->width() / 2, badge->height() / 2)).toPoint());
        QTRY_VERIFY(tip->property("visible").toBool());
        QCOMPARE(tip->property("text").toString(), QStringLiteral("点击复制"));
    }

    void badgesOnlyForWhatIsThere_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("ips");
        QTest::newRow("both") << serverUrl << QStringList { "10.0.0.5", "10.0.0.6", "172.16.0.9" };
        QTest::newRow("no server") << QString() << QStringList { "10.0.0.5" };
        QTest::newRow("no addresses") << serverUrl << QStringList();
    }
    void badgesOnlyForWhatIsThere()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, ips);
        makeService(server, ips);
        show();
        QCOMPARE(item("serverBadge")->isVisible(), !server.isEmpty());
        QCOMPARE(text("serverBadge"), server);
        QCOMPARE(item("addresses")->isVisible(), !ips.isEmpty());
        for (int i = 0; i < ips.size(); ++i)
            QCOMPARE(text(qPrintable(QStringLiteral("address_%1").arg(i))), ips.at(i));
        // The column stays centred across the window.
        QQuickItem *disc = item("statusDisc");
        const qreal discCentre = disc->mapToScene(QPointF(disc->width() / 2, 0)).x();
        QCOMPARE(discCentre, window()->width() / 2.0);
    }

    void settingsOpenOverHomeAndBackKeepsIt()
    {
        makeService(serverUrl, {});
        show();
        CLICK_ITEM(window(), "toggleButton");
        HomePageState *home = state();
        QVERIFY(home->_spinController->state() == QAbstractAnimation::Running);

        home->_spinController->setCurrentTime(300);

        openSettings();
        QCOMPARE(UserInput::whyNotClickable(window(), QStringLiteral("toggleButton")),
            QStringLiteral("'toggleButton' is hidden"));
        // Covered, the icon rests upright: nobody sees it turn.
        QVERIFY(home->_spinController->state() != QAbstractAnimation::Running);
        QCOMPARE(home->spinTurn(), 0.0);
        QCOMPARE(item("statusIcon")->rotation(), 0.0);

        CLICK_ITEM(window(), "backButton");
        QTRY_VERIFY(!item("configPage"));
        // Gone, not only hidden: each visit makes a new settings screen.
        QTRY_VERIFY(!window()->findChild<QObject *>(QStringLiteral("configPage")));
        QTRY_VERIFY(!_shown.page()->property("busy").toBool());
        QCOMPARE(UserInput::whyNotClickable(window(), QStringLiteral("toggleButton")), QString());
        // The same screen, still listening and turning again.
        QCOMPARE(state(), home);
        QVERIFY(home->shown());
        QVERIFY(home->_spinController->state() == QAbstractAnimation::Running);
        QTRY_VERIFY(item("statusIcon")->rotation() > 0);
        _agent.pollStatus(true, true);
        QCOMPARE(text("statusText"), QStringLiteral("已连接"));
    }

    void logOpensFromSettingsAndBackReturns()
    {
        makeService(serverUrl, {});
        show();
        openSettings();
        openFromSettings(QStringLiteral("logRow"), QStringLiteral("logPage"));
        QCOMPARE(UserInput::whyNotClickable(window(), QStringLiteral("logRow")), QStringLiteral("'logRow' is hidden"));

        CLICK_ITEM(window(), "logBackButton");
        QTRY_VERIFY(!window()->findChild<QObject *>(QStringLiteral("logPage")));
        QTRY_VERIFY(!_shown.page()->property("busy").toBool());
        QVERIFY(item("configPage")->isVisible());
        QCOMPARE(UserInput::whyNotClickable(window(), QStringLiteral("logRow")), QString());
    }

    // The diagnosis opens over the settings and runs; back returns to them.
    void diagnosisOpensFromSettingsAndBackReturns()
    {
        // A closed port on loopback: the diagnosis stops at its second step.
        makeService(QStringLiteral("http://127.0.0.1:9"), {});
        show();
        openSettings();
        openFromSettings(QStringLiteral("diagnosisRow"), QStringLiteral("diagnosisPage"));
        QTRY_COMPARE(text("step2State").left(2), QStringLiteral("失败"));

        goBack(QStringLiteral("diagnosisBackButton"), QStringLiteral("diagnosisPage"));
        QVERIFY(item("configPage")->isVisible());
    }

    // The window hidden in the tray, or minimised, while the console cannot be
    // reached: the icon rests and nothing wakes the app to draw it, for as long as
    // it stays so. Shown again, it turns again.
    void spinRestsWhileTheWindowIsAway_data()
    {
        QTest::addColumn<bool>("minimise");
        QTest::newRow("hidden in the tray") << false;
        QTest::newRow("minimised") << true;
    }
    void spinRestsWhileTheWindowIsAway()
    {
        QFETCH(bool, minimise);
        makeService(serverUrl, {});
        show();
        CLICK_ITEM(window(), "toggleButton");
        HomePageState *home = state();
        QTRY_VERIFY(item("statusIcon")->rotation() > 0);
        // The disc's easing into amber has ended: from here only the icon moves.
        const QColor amber(0xF59E0B);
        QTRY_COMPARE(item("statusHalo")->property("color").value<QColor>(),
            QColor::fromRgbF(amber.redF(), amber.greenF(), amber.blueF(), 0.2f));
        QTRY_COMPARE(item("statusDisc")->property("color").value<QColor>(),
            QColor::fromRgbF(amber.redF(), amber.greenF(), amber.blueF(), 0.1f));

        if (minimise)
            window()->showMinimized();
        else
            window()->hide();
        QVERIFY(home->_spinController->state() != QAbstractAnimation::Running);
        QCOMPARE(home->spinTurn(), 0.0);

        // A window still drawn while minimised (as offscreen) draws the upright icon once.
        QTest::qWait(100);
        // Then one real second away, counting every turn of the icon and every frame.
        int turns = 0;
        int animated = 0;
        int frames = 0;
        connect(home, &HomePageState::spinTurnChanged, this, [&turns] { ++turns; });
        connect(window(), &QQuickWindow::afterAnimating, this, [&animated] { ++animated; });
        connect(window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(1000);
        qInfo("over 1 s %s while connecting: %d turns, %d animation steps, %d frames", QTest::currentDataTag(), turns,
            animated, frames);
        QCOMPARE(turns, 0);
        QCOMPARE(animated, 0);
        QCOMPARE(frames, 0);

        window()->showNormal();
        QVERIFY(home->_spinController->state() == QAbstractAnimation::Running);
        QTRY_VERIFY(turns > 0);
    }

    void startWithoutTokenAsksForSettings()
    {
        _agent.platform->credentials->values.clear();
        makeService(serverUrl, {});
        show();
        CLICK_ITEM(window(), "toggleButton");
        QTRY_VERIFY(item("configPage") && item("configPage")->isVisible());
        // The toast stays in sight over the settings screen, in the window's overlay.
        QVERIFY(toastShows(QStringLiteral("请先配置服务器和令牌"), QStringLiteral("error")));
        QVERIFY(item("toastText")->isVisible());
        QCOMPARE(_agent.core.callCount("StartAgent"), 0);
    }

    void startupCheckOffersANewerVersion()
    {
        _published = [](QString current) { return ScriptedAgent::published(current, QStringLiteral("9.9.9")); };
        makeService(serverUrl, {});
        show();
        QObject *dialog = window()->findChild<QObject *>(QStringLiteral("updateDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(text("updateDialogTitle"), QStringLiteral("发现新版本"));
        QCOMPARE(text("updateDialogLine0"), QStringLiteral("最新版本: 9.9.9"));
        QCOMPARE(text("updateDialogLine1"), QStringLiteral("当前版本: 0.0.0-fake"));
        CLICK_ITEM(window(), "updateLaterButton");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_COMPARE(UserInput::whyNotClickable(window(), QStringLiteral("toggleButton")), QString());
    }

    // The window has one place for toasts: the reason settings opened gives way to
    // the answer of the check asked for there, instead of lying under it.
    void oneToastForTheWindow()
    {
        _agent.platform->credentials->values.clear();
        makeService(serverUrl, {});
        show();
        CLICK_ITEM(window(), "toggleButton");
        QTRY_VERIFY(item("configPage") && item("configPage")->isVisible());
        QTRY_VERIFY(!_shown.page()->property("busy").toBool());
        QVERIFY(toastShows(QStringLiteral("请先配置服务器和令牌"), QStringLiteral("error")));
        ScriptedCheck &check = _checks.emplace_back();
        check.result = UpdateInfo { QStringLiteral("0.0.0-fake"), QStringLiteral("0.0.0-fake"), false, {} };
        window()->findChild<ConfigPageState *>()->_check = check.check();

        CLICK_ITEM(window(), "updateRow");
        QTRY_VERIFY(toastShows(QStringLiteral("已是最新版本"), QStringLiteral("plain")));
        QCOMPARE(shownPopups("KitToast"), 1);
        QCOMPARE(text("toastText"), QStringLiteral("已是最新版本"));
    }

    // A check asked for on the settings screen ends while the log page is in front:
    // nothing lands over the log page; the answer shows once settings is back.
    void resultWaitsForTheScreenThatAsked_data()
    {
        QTest::addColumn<std::optional<UpdateInfo>>("result");
        QTest::addColumn<QString>("toast");
        const UpdateInfo newer { QStringLiteral("0.0.0-fake"), QStringLiteral("1.1.0"), true,
            QStringLiteral("https://download.vantrel.example/app/vantrel.deb") };
        const UpdateInfo same { QStringLiteral("0.0.0-fake"), QStringLiteral("0.0.0-fake"), false, {} };
        QTest::newRow("same version") << std::optional(same) << QStringLiteral("已是最新版本");
        QTest::newRow("failure") << std::optional<UpdateInfo>() << QStringLiteral("检查更新失败: 无法连接");
        QTest::newRow("newer version") << std::optional(newer) << QString();
    }
    void resultWaitsForTheScreenThatAsked()
    {
        QFETCH(std::optional<UpdateInfo>, result);
        QFETCH(QString, toast);
        makeService(serverUrl, {});
        show();
        ScriptedCheck &check = _checks.emplace_back();
        check.hold = true;
        check.result = result;
        openSettings(check);
        CLICK_ITEM(window(), "updateRow");
        QCOMPARE(check.calls, 1);
        openFromSettings(QStringLiteral("logRow"), QStringLiteral("logPage"));

        auto *settings = window()->findChild<ConfigPageState *>();
        Q_EMIT check.gate.opened();
        QTRY_VERIFY(!settings->checking());
        QCOMPARE(shownPopups("KitToast"), 0);
        QCOMPARE(shownPopups("UpdateDialog"), 0);
        QCOMPARE(UserInput::whyNotClickable(window(), QStringLiteral("logBackButton")), QString());

        goBack(QStringLiteral("logBackButton"), QStringLiteral("logPage"));
        if (toast.isEmpty()) {
            QTRY_COMPARE(shownPopups("UpdateDialog"), 1);
            QCOMPARE(text("updateDialogLine0"), QStringLiteral("最新版本: 1.1.0"));
        } else {
            QTRY_COMPARE(text("toastText"), toast);
            QVERIFY(item("toastText")->isVisible());
            QCOMPARE(shownPopups("UpdateDialog"), 0);
        }
    }

    // A late start-up check ends while settings shows its own offer: one dialog,
    // the one of the screen in front; the home screen's offer follows it home.
    void oneUpdateDialogAtATime()
    {
        ScriptedCheck &startup = _checks.emplace_back();
        startup.hold = true;
        startup.result = UpdateInfo { QStringLiteral("0.0.0-fake"), QStringLiteral("9.9.9"), true,
            QStringLiteral("https://download.vantrel.example/app/vantrel.deb") };
        _published = startup.check();
        makeService(serverUrl, {});
        show();
        QTRY_COMPARE(startup.calls, 1);
        ScriptedCheck &manual = _checks.emplace_back();
        manual.result = UpdateInfo { QStringLiteral("0.0.0-fake"), QStringLiteral("1.1.0"), true,
            QStringLiteral("https://download.vantrel.example/app/vantrel.deb") };
        openSettings(manual);
        CLICK_ITEM(window(), "updateRow");
        QTRY_COMPARE(shownPopups("UpdateDialog"), 1);

        Q_EMIT startup.gate.opened();
        QCoreApplication::processEvents();
        QCOMPARE(shownPopups("UpdateDialog"), 1);
        QCOMPARE(text("updateDialogLine0"), QStringLiteral("最新版本: 1.1.0"));

        CLICK_ITEM(window(), "updateLaterButton");
        QTRY_COMPARE(shownPopups("UpdateDialog"), 0);
        goBack(QStringLiteral("backButton"), QStringLiteral("configPage"));
        QTRY_COMPARE(shownPopups("UpdateDialog"), 1);
        QCOMPARE(text("updateDialogLine0"), QStringLiteral("最新版本: 9.9.9"));
    }

    void signOutCallsTheRootAtOnce()
    {
        makeService(serverUrl, {});
        show();
        CLICK_ITEM(window(), "logoutButton");
        QCOMPARE(_logouts->count(), 1);
    }

    // While nothing moves on the screen the window draws nothing, however often the
    // agent service polls and notifies. Connecting is the control: it must draw.
    void drawsNothingWhileNothingMoves_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("expectFrames");
        QTest::newRow("stopped") << false << false << false;
        QTest::newRow("connected") << true << true << false;
        QTest::newRow("connecting (control)") << true << false << true;
    }
    void drawsNothingWhileNothingMoves()
    {
        QFETCH(bool, running);
        QFETCH(bool, connected);
        QFETCH(bool, expectFrames);
        makeService(serverUrl, { QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.20") });
        show();
        int frames = 0;
        connect(window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        // Running and connecting first, so that the state the row checks is a change.
        _agent.pollStatus(true, false);
        _agent.pollStatus(running, connected);
        settle(frames);

        frames = 0;
        const int polls = 20;
        for (int i = 0; i < polls; ++i) {
            // Every poll of the stretch notifies: a new log line each time.
            _agent.pollStatus(running, connected);
            _agent.pollNewLogLine();
            // A frame, if one were asked for, comes after the window's update delay.
            QTest::qWait(25);
        }
        // Each poll did notify; the screen just had nothing new to draw.
        QCOMPARE(_agent.service->logs().size(), polls);
        qInfo("frames over %d status and log polls (%s): %d", polls, QTest::currentDataTag(), frames);
        if (expectFrames)
            QVERIFY(frames > 0);
        else
            QCOMPARE(frames, 0);
    }

    void everyControlHasARoleAndAName()
    {
        makeService(serverUrl, { QStringLiteral("10.0.0.5") });
        show();
        const auto has = [this](QAccessible::Role role, const QString &name) {
            return AccessibleTree::contains(window(), role, name);
        };
        // Qt 6.4 reports a heading as static text.
        QVERIFY(has(QAccessible::StaticText, QStringLiteral("Vantrel")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("设置")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("退出登录")));
        QVERIFY(has(QAccessible::Indicator, QStringLiteral("未连接")));
        QVERIFY(has(QAccessible::StaticText, serverUrl));
        QVERIFY(has(QAccessible::Button, QStringLiteral("10.0.0.5")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("启动")));

        // A screen reader's press copies the address, as a click does.
        QAccessibleInterface *address = AccessibleTree::find(window(), QAccessible::Button, QStringLiteral("10.0.0.5"));
        QVERIFY(address && address->actionInterface());
        address->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10.0.0.5"));

        QAccessibleInterface *toggle = AccessibleTree::find(window(), QAccessible::Button, QStringLiteral("启动"));
        QVERIFY(toggle && toggle->actionInterface());
        toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(_agent.core.callCount("StartAgent"), 1);
        QVERIFY(has(QAccessible::Indicator, QStringLiteral("连接中...")));
        QVERIFY(has(QAccessible::Button, QStringLiteral("停止")));
    }

    void screenshots_data() { Screenshots::addAppearances(); }
    void screenshots()
    {
        if (!Screenshots::wanted())
            QSKIP("VANTREL_SCREENSHOT_DIR is not set");
        QFETCH(bool, dark);
        Screenshots::setDark(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        makeService(serverUrl,
            { QStringLiteral("192.168.1.20"), QStringLiteral("10.8.0.3"), QStringLiteral("172.16.254.17"),
                QStringLiteral("100.64.12.5") });
        show();
        screenshot(QStringLiteral("home-stopped") + suffix);
        _agent.pollStatus(true, false);
        screenshot(QStringLiteral("home-connecting") + suffix);
        _agent.pollStatus(true, true);
        screenshot(QStringLiteral("home-connected") + suffix);
        Screenshots::setDark(false);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
