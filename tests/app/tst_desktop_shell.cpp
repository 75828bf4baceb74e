// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_service_probe.h"
#include "build_settings_override.h"
#include "fake_console.h"
#include "fake_core.h"
#include "fake_desktop_notifier.h"
#include "fake_stores.h"
#include "screenshots.h"
#include "scripted_agent.h"
#include "user_input.h"

#include "app/desktop_shell.h"
#include "app/entry_point.h"
#include "app/tray_model.h"
#include "app/vantrel_app_state.h"
#include "console/network_access.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The tray, closing to it and the notifications around the real root window, as
// the launcher puts them together.
class TestDesktopShell : public QObject
{
    Q_OBJECT

    // The home screen's update check asks this and is answered before the test
    // ends, never whatever serves the build's download URL on this machine.
    FakeConsole _downloads;
    FakeCore _fake;
    std::unique_ptr<FakePlatform> _platform;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::unique_ptr<TrayModel> _tray;
    std::unique_ptr<DesktopShell> _shell;
    FakeDesktopNotifier _notifier;
    // Answers to the update check that have reached the app.
    qsizetype _versionAnswers = 0;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(_engine->rootObjects().value(0)); }
    VantrelAppState *app() const { return window()->findChild<VantrelAppState *>(); }
    QQuickItem *find(const char *name) const { return UserInput::findItem(window(), QString::fromLatin1(name)); }

    // Signed in, on the home screen, with the shell around the window.
    void loadSignedIn()
    {
        _platform->credentials->values.insert(QStringLiteral("token"), QStringLiteral("agent-token"));
        const qsizetype checksBefore = _versionAnswers;
        _engine = std::make_unique<QQmlApplicationEngine>();
        QVERIFY(Vantrel::start(*_engine));
        QVERIFY(app());
        _tray = std::make_unique<TrayModel>();
        _shell = std::make_unique<DesktopShell>(*window(), *app(), *_tray, _notifier);
        QTRY_VERIFY(find("homePage"));
        QTRY_VERIFY(app()->agentService()->config().token == QStringLiteral("agent-token"));
        // The home screen's update check is answered before the test goes on: none
        // is left on its way when the test, or the process, ends.
        QTRY_COMPARE(_versionAnswers, checksBefore + 1);
    }

    void pollStatus(bool running, bool connected)
    {
        _fake.setAnswer("GetStatus", ScriptedAgent::statusAnswer(running, connected));
        AgentServiceProbe::pollStatus(*app()->agentService());
    }

    // A page stack takes no clicks while a page slides.
    void settle() { QTRY_VERIFY(!find("signedInView")->property("busy").toBool()); }

private Q_SLOTS:
    void initTestCase()
    {
        FakeCore::useAsAgentCore();
        BuildSettingsOverride::setDownloadBaseUrl(_downloads.url() + QStringLiteral("/download"));
        connect(&NetworkAccess::manager(), &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
            if (reply->url().path() == QStringLiteral("/download/VERSION"))
                ++_versionAnswers;
        });
    }
    void cleanupTestCase()
    {
        // Every home screen asked once, and each was answered as it was shown.
        QTRY_VERIFY(!_downloads.requestsTo("/download/VERSION").isEmpty());
        QTRY_COMPARE(_versionAnswers, _downloads.requestsTo("/download/VERSION").size());
        BuildSettingsOverride::clear();
    }
    void init()
    {
        _fake.reset();
        _platform = std::make_unique<FakePlatform>();
        _notifier = {};
    }
    void cleanup()
    {
        _shell.reset();
        _tray.reset();
        _engine.reset();
        _platform.reset();
        Screenshots::setDark(false);
    }

    void trayFollowsTheRootAndSignIn()
    {
        loadSignedIn();
        QCOMPARE(_tray->agentService(), app()->agentService());
        QVERIFY(_tray->signedIn());
        QVERIFY(_tray->toggleEnabled());
        settle();
        CLICK_ITEM(window(), "logoutButton");
        QTRY_VERIFY(find("signedOutView"));
        QVERIFY(!_tray->signedIn());
        QVERIFY(!_tray->toggleEnabled());
    }

    void homeInViewFollowsThePageStack()
    {
        loadSignedIn();
        QVERIFY(app()->homeInView());
        settle();
        CLICK_ITEM(window(), "settingsButton");
        QTRY_VERIFY(find("configPage"));
        QVERIFY(!app()->homeInView());
        settle();
        CLICK_ITEM(window(), "backButton");
        QTRY_VERIFY(!find("configPage"));
        QVERIFY(app()->homeInView());
        settle();
        CLICK_ITEM(window(), "logoutButton");
        QTRY_VERIFY(find("signedOutView"));
        QVERIFY(!app()->homeInView());
    }

    void startedFromTheHomeScreenClosingKeepsTheTray()
    {
        loadSignedIn();
        settle();
        CLICK_ITEM(window(), "toggleButton");
        QTRY_VERIFY(app()->agentService()->isRunning());
        QVERIFY(!window()->close());
        QVERIFY(!window()->isVisible());
        QCOMPARE(_notifier.titles, QStringList { QStringLiteral("Vantrel 仍在运行") });
        // Stopped from the tray, the next close ends the app.
        _tray->toggle();
        QTRY_VERIFY(!app()->agentService()->isRunning());
        window()->show();
        QVERIFY(window()->close());
    }

    void noNotificationWhileTheHomeScreenIsInFront()
    {
        loadSignedIn();
        window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        pollStatus(true, false);
        pollStatus(true, true);
        QVERIFY(_notifier.titles.isEmpty());
        // The window away in the tray: the home screen is still its page, unseen.
        window()->hide();
        QVERIFY(app()->homeInView());
        pollStatus(true, false);
        QCOMPARE(_notifier.titles, QStringList { QStringLiteral("连接已断开") });
    }

    void notificationWhileAnotherPageIsInFront()
    {
        loadSignedIn();
        window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        pollStatus(true, false);
        // The settings screen over the home screen: the user does not see the state.
        settle();
        CLICK_ITEM(window(), "settingsButton");
        QTRY_VERIFY(!app()->homeInView());
        QVERIFY(window()->isActive());
        pollStatus(true, true);
        QCOMPARE(_notifier.titles, QStringList { QStringLiteral("已连接") });
    }

    void panelToneFollowsTheDesktop()
    {
        loadSignedIn();
        QVERIFY(!_tray->darkPanel());
        Screenshots::setDark(true);
        QTRY_VERIFY(_tray->darkPanel());
        QVERIFY(_tray->iconName().endsWith(QStringLiteral("-dark")));
    }
};

QTEST_MAIN(TestDesktopShell)
#include "tst_desktop_shell.moc"
