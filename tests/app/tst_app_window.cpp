// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "build_settings_override.h"
#include "fake_console.h"
#include "fake_core.h"
#include "fake_stores.h"
#include "screenshots.h"
#include "user_input.h"

#include "app/entry_point.h"
#include "app/vantrel_app_state.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

// Loads the real root window offscreen and follows what it shows. With
// VANTREL_SCREENSHOT_DIR set, every state is also written out as a picture.
class TestAppWindow : public QObject
{
    Q_OBJECT

    // The home screen's update check asks this, never whatever serves the build's
    // download URL on this machine.
    FakeConsole _downloads;
    // The platform outlives the engine: a start-up read may still be waiting on it.
    std::unique_ptr<FakePlatform> _platform;
    std::unique_ptr<QQmlApplicationEngine> _engine;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(_engine->rootObjects().value(0)); }
    QQuickItem *find(const char *name) const { return window()->findChild<QQuickItem *>(QString::fromLatin1(name)); }

    void load()
    {
        _engine = std::make_unique<QQmlApplicationEngine>();
        QVERIFY(Vantrel::start(*_engine));
        QVERIFY(window());
    }

    void screenshot(const QString &name) { QVERIFY(Screenshots::save(window(), name)); }

    // Every non-empty text the user sees under the item, top to bottom.
    static QStringList shownTexts(QQuickItem *item)
    {
        QList<QQuickItem *> shown;
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
            if (!at->isVisible())
                return;
            if (!at->property("text").toString().isEmpty())
                shown << at;
            for (QQuickItem *child : at->childItems())
                collect(child);
        };
        collect(item);
        std::stable_sort(shown.begin(), shown.end(),
            [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        QStringList texts;
        for (QQuickItem *at : shown)
            texts << at->property("text").toString();
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        FakeCore::useAsAgentCore();
        BuildSettingsOverride::setDownloadBaseUrl(_downloads.url() + QStringLiteral("/download"));
    }
    void cleanupTestCase() { BuildSettingsOverride::clear(); }
    void init() { _platform = std::make_unique<FakePlatform>(); }
    void cleanup()
    {
        // Let a start-up read still waiting on the fake store finish first.
        _platform->credentials->release();
        if (window()) {
            QObject *state = find("vantrelApp")->property("state").value<QObject *>();
            QTRY_VERIFY(
                state->property("initialized").toBool() || !state->property("startupError").toString().isEmpty());
        }
        _engine.reset();
        // A read begun late (the agent's first configuration load, once the core
        // opened) is answered before its store goes.
        QTRY_COMPARE(_platform->credentials->answersOnTheWay(), 0);
        _platform.reset();
    }

    // First of all, before any other test has opened the home screen in this
    // process: the login screen's start compiles nothing of the screens under the
    // home screen, whose log screen alone brings in the file dialog's module.
    void loginScreenLeavesTheHomeScreenUnloaded()
    {
#if defined(Q_OS_LINUX)
        load();
        QTRY_VERIFY(find("signedOutView"));
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libQt6QuickDialogs2"));
#else
        QSKIP("reads the process's mappings");
#endif
    }

    // The agent core and its libraries take tens of milliseconds to load: a signed-out
    // start draws the login screen first.
    void agentCoreOpensAfterTheLoginScreensFirstFrame()
    {
        load();
        auto *state = find("vantrelApp")->property("state").value<VantrelAppState *>();
        bool drawn = false;
        bool drawnWithoutCore = false;
        connect(
            window(), &QQuickWindow::frameSwapped, this,
            [&] {
                if (drawn || !find("signedOutView"))
                    return;
                drawn = true;
                drawnWithoutCore = !state->agentService();
            },
            Qt::DirectConnection);
        QTRY_VERIFY(drawn);
        QVERIFY(drawnWithoutCore);
        QTRY_VERIFY(state->agentService());
    }

    // A sign-in that ends before the login screen's frame has come finds the agent
    // there all the same: the home screen it leads to shows the agent.
    void signInBeforeTheFirstFrameOpensTheCore()
    {
        load();
        auto *state = find("vantrelApp")->property("state").value<VantrelAppState *>();
        bool signedIn = false;
        AgentService *atSignIn = nullptr;
        connect(state, &VantrelAppState::stateChanged, this, [&] {
            if (signedIn || !state->initialized() || state->loggedIn())
                return;
            signedIn = true;
            state->_onLoginSuccess();
            atSignIn = state->agentService();
        });
        QTRY_VERIFY(signedIn);
        QVERIFY(atSignIn);
        QTRY_VERIFY(find("homePage"));
    }

    void titleAndLoadingViewShownOnce()
    {
        FakePlatform &platform = *_platform;
        platform.credentials->values.insert("token", "t");
        int loadingViews = 0;
        load();
        QCOMPARE(window()->title(), QStringLiteral("Vantrel"));
        QVERIFY(find("loadingView"));
        QVERIFY(find("loadingIndicator"));
        connect(window(), &QQuickWindow::afterAnimating, this, [&] { loadingViews += find("loadingView") ? 1 : 0; });
        QTRY_VERIFY(find("signedInView"));
        QVERIFY(!find("loadingView"));
        const int seen = loadingViews;
        // The frames after the switch show it no more.
        QSignalSpy drawn(window(), &QQuickWindow::frameSwapped);
        for (int frame = 0; frame < 2; ++frame) {
            window()->update();
            QVERIFY(drawn.wait());
        }
        QCOMPARE(loadingViews, seen);
    }

    void signedOutWithoutToken()
    {
        load();
        QTRY_VERIFY(find("signedOutView"));
    }

    void unopenableAgentCoreShowsWhyAndRetries()
    {
        FakeCore::dropAgentCore();
        FakeCore::useAsAgentCore("libvantrel_absent_core.so");
        load();
        // After the login screen has been drawn.
        QTRY_VERIFY(find("agentCoreErrorView"));
        // The title says it once; below it the file, then the loader's own reason.
        const QStringList texts = shownTexts(find("agentCoreErrorView"));
        const QString title = QStringLiteral("无法加载代理核心库");
        QCOMPARE(texts.filter(title).size(), 1);
        QCOMPARE(texts.value(0), title);
        QVERIFY2(texts.contains(QStringLiteral("libvantrel_absent_core.so")), qPrintable(texts.join(u'|')));
        const QString reason = find("startupErrorText")->property("text").toString();
        QVERIFY2(reason.contains(QStringLiteral("cannot open shared object file")), qPrintable(reason));
        QVERIFY(texts.contains(reason));
        screenshot(QStringLiteral("agent-core-error"));

        FakeCore::useAsAgentCore();
        const QString why = UserInput::click(window(), QStringLiteral("retryButton"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTRY_VERIFY(find("signedOutView"));
        QVERIFY(!find("agentCoreErrorView"));
    }

    void homeSettingsBackAndSignOut()
    {
        _platform->credentials->values.insert("token", "t");
        const qsizetype checks = _downloads.requestsTo("/download/VERSION").size();
        load();
        QTRY_VERIFY(find("homePage"));
        // Nothing is published there: the check fails silently and no dialog covers the screen.
        QTRY_COMPARE(_downloads.requestsTo("/download/VERSION").size(), checks + 1);
        QTRY_COMPARE(UserInput::whyNotClickable(window(), QStringLiteral("settingsButton")), QString());
        CLICK_ITEM(window(), "settingsButton");
        QTRY_VERIFY(find("configPage"));
        // A page stack takes no clicks while a page slides in.
        QTRY_VERIFY(!find("signedInView")->property("busy").toBool());
        CLICK_ITEM(window(), "backButton");
        QTRY_VERIFY(!find("configPage"));
        QTRY_VERIFY(!find("signedInView")->property("busy").toBool());
        CLICK_ITEM(window(), "logoutButton");
        QTRY_VERIFY(find("signedOutView"));
        QVERIFY(!find("homePage"));
        QVERIFY(!_platform->credentials->values.contains("token"));
    }

    // Signed in, on the home screen, with the agent's configuration loaded.
    AgentService *homeWithLoadedAgent()
    {
        _platform->credentials->values.insert("token", "t");
        load();
        [&] { QTRY_VERIFY(find("homePage")); }();
        auto *state = find("vantrelApp")->property("state").value<VantrelAppState *>();
        AgentService *agent = state->agentService();
        [&] { QTRY_COMPARE(agent->config().token, QStringLiteral("t")); }();
        [&] { QTRY_COMPARE(UserInput::whyNotClickable(window(), QStringLiteral("logoutButton")), QString()); }();
        return agent;
    }

    // The home screen's toast as the user sees it: empty while none is shown.
    QString shownToast() const
    {
        const QQuickItem *text = find("toastText");
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }

    void startWhileSigningOutIsRefused()
    {
        FakeCore fake;
        AgentService *agent = homeWithLoadedAgent();
        QVERIFY(agent);
        _platform->credentials->hold();
        CLICK_ITEM(window(), "logoutButton");
        QVERIFY(find("homePage"));
        CLICK_ITEM(window(), "toggleButton");
        QTRY_COMPARE(shownToast(), QStringLiteral("已退出登录，请重新登录后再启动"));
        QCOMPARE(fake.callCount("StartAgent"), 0);

        _platform->credentials->release();
        QTRY_VERIFY(find("signedOutView"));
        QVERIFY(!agent->isRunning());
        QCOMPARE(agent->config().token, QString());
    }

    void refusedStopKeepsTheHomeScreen()
    {
        FakeCore fake;
        AgentService *agent = homeWithLoadedAgent();
        QVERIFY(agent);
        CLICK_ITEM(window(), "toggleButton");
        QTRY_VERIFY(agent->isRunning());
        fake.setAnswer("StopAgent", R"({"error":"代理正忙"})");
        CLICK_ITEM(window(), "logoutButton");
        QTRY_COMPARE(shownToast(), QStringLiteral("代理正忙"));
        QVERIFY(find("homePage"));
        QVERIFY(!find("signedOutView"));
        QCOMPARE(_platform->credentials->values.value("token"), QStringLiteral("t"));
        QVERIFY(agent->isRunning());
    }

    void startupErrorViewAndRetry_data()
    {
        Screenshots::addAppearances();
    }
    void startupErrorViewAndRetry()
    {
        QFETCH(bool, dark);
        Screenshots::setDark(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        FakePlatform &platform = *_platform;
        platform.credentials->values.insert("token", "t");
        platform.credentials->failure = QStringLiteral(
            "读取系统钥匙串失败：The name org.freedesktop.secrets was not provided by any .service files");
        platform.credentials->hold();
        load();
        screenshot(QStringLiteral("loading") + suffix);
        QVERIFY(find("loadingIndicator"));
        platform.credentials->release();

        QTRY_VERIFY(find("startupErrorView"));
        QCOMPARE(find("startupErrorText")->property("text").toString(), platform.credentials->failure);
        QVERIFY(!find("loadingIndicator"));
        screenshot(QStringLiteral("startup-error") + suffix);

        platform.credentials->failure.clear();
        CLICK_ITEM(window(), "retryButton");
        QTRY_VERIFY(find("signedInView"));
        Screenshots::setDark(false);
    }
};

QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
