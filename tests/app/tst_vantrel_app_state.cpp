// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "api_service_probe.h"
#include "await_task.h"
#include "fake_core.h"
#include "fake_stores.h"

#include "agent/agent_answers.h"
#include "agent/agent_core_error.h"
#include "agent/agent_toggle.h"
#include "app/vantrel_app_state.h"
#include "platform/store_error.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Drives the app's root object over a fake agent core and, in each test, a FakePlatform of its
// own. Store values are planted directly in platform.credentials; hold() and release() freeze a
// sign-in or sign-out halfway, so that the order of its steps can be checked, and failure makes
// the store refuse. The FakePlatform is declared before the root in each test, so it is there for
// the first read and is destroyed after the root.
class TestVantrelAppState : public QObject
{
    Q_OBJECT

    // A root whose agent service has finished its first configuration load and whose
    // stored sign-in has been read.
    static std::unique_ptr<VantrelAppState> settledRoot()
    {
        // Needs a FakePlatform already in place and an agent core that opens, since agentService()
        // is used without a null check. A filled node id marks the end of the first load; on a
        // timeout the root is still returned, with a warning in the log.
        auto state = std::make_unique<VantrelAppState>();
        awaitTask(state->_init());
        if (!QTest::qWaitFor([&] { return !state->agentService()->config().nodeId.isEmpty(); }))
            qWarning("the agent service's first configuration load did not finish");
        return state;
    }

    // Shared by all tests, which compare call counts from zero, so init() resets it before each
    // one.
    FakeCore _fake;

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }
    void init() { _fake.reset(); }

    // A non-empty token alone decides whether the user counts as signed in. Cookies are restored
    // either way: the "cookies without token" row ends signed out, yet its cookie header is sid=1.
    void settlesByStoredToken_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("token only") << QVariantMap { { "token", "t" } } << true;
        QTest::newRow("token and cookies") << QVariantMap { { "token", "t" }, { "auth_cookies", "sid=1" } } << true;
        QTest::newRow("cookies without token") << QVariantMap { { "auth_cookies", "sid=1" } } << false;
        QTest::newRow("empty token") << QVariantMap { { "token", "" } } << false;
        QTest::newRow("nothing") << QVariantMap {} << false;
    }
    void settlesByStoredToken()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, loggedIn);
        FakePlatform platform;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            platform.credentials->values.insert(it.key(), it.value().toString());

        VantrelAppState state;
        QSignalSpy changed(&state, &VantrelAppState::stateChanged);
        QVERIFY(!state.initialized());
        awaitTask(state._init());
        QVERIFY(state.initialized());
        QCOMPARE(state.loggedIn(), loggedIn);
        // Both initialized and, in some rows, loggedIn change during _init(), but they are
        // announced together by one signal.
        QCOMPARE(changed.count(), 1);
        // Rows that store no cookies look up a missing key, which gives an empty string, so an
        // empty header is expected there.
        QCOMPARE(ApiServiceProbe::cookieHeader(*state.apiService()), stored.value("auth_cookies").toString());
    }

    void unreadableStoreShowsErrorAndRetryRecovers()
    {
        FakePlatform platform;
        platform.credentials->values.insert("token", "t");
        platform.credentials->failure = QStringLiteral("无法连接到钥匙串");

        VantrelAppState state;
        // Starts the read without a task to await, so the error is polled for. The root stays
        // uninitialized after a failed read, and that is what lets retry() read again.
        state.componentComplete();
        QTRY_COMPARE(state.startupError(), QStringLiteral("无法连接到钥匙串"));
        QVERIFY(!state.initialized());

        platform.credentials->failure.clear();
        state.retry();
        // retry() takes the old error away at once, before the new read has given its result.
        QCOMPARE(state.startupError(), QString());
        QTRY_VERIFY(state.initialized());
        QVERIFY(state.loggedIn());
        QCOMPARE(state.startupError(), QString());
    }

    // Closing the window while the stored sign-in is still being read takes the
    // root and its console client away; the read, once answered, touches neither.
    void closedDuringStartupReadTouchesNothing()
    {
        FakePlatform platform;
        platform.credentials->values.insert("auth_cookies", "sid=1; csrf=2");
        platform.credentials->values.insert("token", "t");
        // Keeps the read from being answered until release(), so that the root can be deleted in
        // the middle of it.
        platform.credentials->hold();

        auto *state = new VantrelAppState;
        const int readsBefore = platform.credentials->reads;
        state->componentComplete();
        // componentComplete() issues its first read before it returns, so one read is pending when
        // the root is deleted.
        QCOMPARE(platform.credentials->reads, readsBefore + 1);
        delete state;

        platform.credentials->release();
        // The event loop gets two turns so that whatever waits on the answered read can run. The
        // unchanged count below shows that it did not go on to read more.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(platform.credentials->reads, readsBefore + 1);
    }

    void retryIsIgnoredOnceSettled()
    {
        FakePlatform platform;
        VantrelAppState state;
        awaitTask(state._init());
        const int readsBefore = platform.credentials->reads;
        state.retry();
        // Lets queued work run, so that a read started by retry() would be counted.
        QTest::qWait(0);
        QCOMPARE(platform.credentials->reads, readsBefore);
    }

    void signInReloadsInBackgroundAndShowsHomeAtOnce()
    {
        FakePlatform platform;
        auto state = settledRoot();
        QVERIFY(!state->loggedIn());
        QCOMPARE(state->agentService()->config().token, QString());

        // What a sign-in leaves behind before it reports success.
        platform.credentials->values.insert("token", "new-token");
        // Made after settledRoot(), so the signal from the startup read is not counted.
        QSignalSpy changed(state.get(), &VantrelAppState::stateChanged);
        state->_onLoginSuccess();
        QVERIFY(state->loggedIn());
        QCOMPARE(changed.count(), 1);
        // Not waited for: the service still holds the configuration it had.
        QCOMPARE(state->agentService()->config().token, QString());
        QTRY_COMPARE(state->agentService()->config().token, QStringLiteral("new-token"));
    }

    void signOutStopsOnlyARunningAgent_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("stopped") << false;
        QTest::newRow("running") << true;
    }
    void signOutStopsOnlyARunningAgent()
    {
        QFETCH(bool, running);
        FakePlatform platform;
        platform.credentials->values.insert("token", "t");
        platform.credentials->values.insert("auth_cookies", "sid=1");
        auto state = settledRoot();
        QVERIFY(state->loggedIn());
        if (running)
            awaitTask(state->agentService()->start());

        // The store holds its answers, so the clearing cannot have happened yet
        // when stop() is seen.
        platform.credentials->hold();
        // Runs up to its first wait before returning, so StopAgent has been called by the next
        // line while the clearing still hangs on the held store. The user counts as signed in
        // until that clearing is done.
        auto logout = state->_onLogout();
        QCOMPARE(_fake.callCount("StopAgent"), running ? 1 : 0);
        QVERIFY(platform.credentials->values.contains("token"));
        QVERIFY(state->loggedIn());
        platform.credentials->release();
        awaitTask(std::move(logout));

        // Counted again once sign-out is over, to show that the rest of it adds no second stop.
        QCOMPARE(_fake.callCount("StopAgent"), running ? 1 : 0);
        QVERIFY(!state->agentService()->isRunning());
        QVERIFY(!platform.credentials->values.contains("token"));
        QVERIFY(!platform.credentials->values.contains("auth_cookies"));
        // The cookies held in memory by the API client must go too, not just the stored ones.
        QCOMPARE(ApiServiceProbe::cookieHeader(*state->apiService()), QString());
        QVERIFY(!state->loggedIn());
    }

    void failedSignOutKeepsHome_data()
    {
        QTest::addColumn<bool>("stopFails");
        QTest::newRow("stop fails") << true;
        QTest::newRow("clearing the store fails") << false;
    }
    void failedSignOutKeepsHome()
    {
        QFETCH(bool, stopFails);
        FakePlatform platform;
        platform.credentials->values.insert("token", "t");
        auto state = settledRoot();
        awaitTask(state->agentService()->start());
        // Set after the root has settled and the agent has started; a store that failed earlier
        // would have spoilt the startup read instead of the sign-out.
        if (stopFails)
            _fake.setNullAnswer("StopAgent");
        else
            platform.credentials->failure = QStringLiteral("钥匙串已锁定");

        QSignalSpy changed(state.get(), &VantrelAppState::stateChanged);
        // The two rows fail in different places, so the common base class is expected here.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(state->_onLogout()));
        QVERIFY(state->loggedIn());
        QCOMPARE(changed.count(), 0);
        // A failed stop ends sign-out before the stored sign-in is touched.
        if (stopFails)
            QCOMPARE(platform.credentials->values.value("token"), QStringLiteral("t"));
    }

    // From the moment sign-out begins no start goes through, whoever asks; once it
    // has ended the leaving account's token is gone from memory too.
    void startIsRefusedFromTheBeginningOfSignOut()
    {
        FakePlatform platform;
        platform.credentials->values.insert("token", "leaving");
        auto state = settledRoot();
        AgentService *agent = state->agentService();
        QCOMPARE(agent->config().token, QStringLiteral("leaving"));

        // Holds sign-out open between its beginning and the clearing of the store, the span in
        // which a start must already be refused.
        platform.credentials->hold();
        auto logout = state->_onLogout();
        QVERIFY(state->loggedIn());
        const AgentToggle::Outcome outcome = awaitTask(AgentToggle::toggle(agent));
        QCOMPARE(outcome.error, QStringLiteral("已退出登录，请重新登录后再启动"));
        // The refusal must not be taken for missing settings, which would send the user to the
        // configuration screen.
        QVERIFY(!outcome.needsConfiguration);
        // The service refuses by itself, with an error answer and not an exception, so callers
        // that bypass AgentToggle are stopped as well.
        const Json direct = awaitTask(agent->start());
        QCOMPARE(AgentAnswers::errorText(direct), QStringLiteral("已退出登录，请重新登录后再启动"));
        QCOMPARE(_fake.callCount("StartAgent"), 0);

        platform.credentials->release();
        awaitTask(std::move(logout));
        QVERIFY(!state->loggedIn());
        QCOMPARE(agent->config().token, QString());
        // The token is now empty, yet the text is still about signing in again and not about
        // missing configuration: being signed out is checked first.
        QCOMPARE(awaitTask(AgentToggle::toggle(agent)).error, QStringLiteral("已退出登录，请重新登录后再启动"));
        QCOMPARE(_fake.callCount("StartAgent"), 0);
    }

    // A start pressed right after signing in as someone else waits for the new
    // account's token instead of heartbeating with the old one.
    void startAfterSignInWaitsForTheNewAccount()
    {
        FakePlatform platform;
        platform.credentials->values.insert("token", "first-account");
        auto state = settledRoot();
        AgentService *agent = state->agentService();
        awaitTask(state->_onLogout());

        platform.credentials->values.insert("token", "second-account");
        // Held before _onLoginSuccess(), so that the reload it starts cannot finish before the
        // toggle is made.
        platform.credentials->hold();
        state->_onLoginSuccess();
        auto toggle = AgentToggle::toggle(agent);
        QCoreApplication::processEvents();
        // Checked after a turn of the event loop: the start has had its chance to run and is still
        // waiting for the reload.
        QVERIFY(!toggle.isReady());
        QCOMPARE(_fake.callCount("StartAgent"), 0);

        platform.credentials->release();
        const AgentToggle::Outcome outcome = awaitTask(std::move(toggle));
        QCOMPARE(outcome.error, QString());
        QCOMPARE(_fake.callCount("StartAgent"), 1);
        // The configuration handed to the core is what counts here: a start that went ahead too
        // early would carry another token than second-account.
        QVERIFY(_fake.lastConfig().contains(R"("token":"second-account")"));
        QVERIFY(agent->isRunning());
    }

    // The new account's token could not be read: the start says so, reading once
    // more, and goes ahead as soon as the store answers again.
    void startAfterAFailedReloadSaysWhy()
    {
        FakePlatform platform;
        auto state = settledRoot();
        AgentService *agent = state->agentService();
        awaitTask(state->_onLogout());

        platform.credentials->values.insert("token", "second-account");
        platform.credentials->failure = QStringLiteral("钥匙串已锁定");
        // The failure is set after sign-out, which needs a working store, and reaches the caller
        // as a StoreError. The service remembers that it has no usable configuration, so the
        // toggle below tries the store again.
        QVERIFY_THROWS_EXCEPTION(StoreError, awaitTask(agent->reloadConfig()));
        const int readsBefore = platform.credentials->reads;
        QCOMPARE(awaitTask(AgentToggle::toggle(agent)).error, QStringLiteral("无法读取登录信息：钥匙串已锁定"));
        // One more read and no loop: a store that stays locked costs a single attempt per start.
        QCOMPARE(platform.credentials->reads, readsBefore + 1);
        QCOMPARE(_fake.callCount("StartAgent"), 0);

        platform.credentials->failure.clear();
        QCOMPARE(awaitTask(AgentToggle::toggle(agent)).error, QString());
        QVERIFY(_fake.lastConfig().contains(R"("token":"second-account")"));
    }

    // A stop that the library refuses keeps the user signed in, says why, and
    // leaves the agent's controls working.
    void refusedStopKeepsTheUserSignedIn_data()
    {
        QTest::addColumn<QByteArray>("stopAnswer");
        QTest::addColumn<QString>("shown");
        // An answer with an error key is a refusal even though the call itself returned. Its text
        // is shown when it is a string; a value such as 42 gives the fixed text 无法停止代理.
        QTest::newRow("error text") << QByteArray(R"({"error":"代理正忙"})") << QStringLiteral("代理正忙");
        QTest::newRow("error without text") << QByteArray(R"({"error":42})") << QStringLiteral("无法停止代理");
    }
    void refusedStopKeepsTheUserSignedIn()
    {
        QFETCH(QByteArray, stopAnswer);
        QFETCH(QString, shown);
        FakePlatform platform;
        platform.credentials->values.insert("token", "t");
        auto state = settledRoot();
        AgentService *agent = state->agentService();
        awaitTask(agent->start());
        // Scripted after the start, so the agent is running and sign-out has something to stop.
        _fake.setAnswer("StopAgent", stopAnswer);

        QSignalSpy failed(state.get(), &VantrelAppState::logoutFailed);
        QVERIFY_THROWS_EXCEPTION(AgentRefusalError, awaitTask(state->_onLogout()));
        // The failure goes two ways: the signal carries the text for the user, while the exception
        // ends the awaited task.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), shown);
        QVERIFY(state->loggedIn());
        QCOMPARE(platform.credentials->values.value("token"), QStringLiteral("t"));
        QCOMPARE(agent->config().token, QStringLiteral("t"));
        // Sign-out was begun and then taken back. Were the service still marked as signed out, it
        // would refuse the next start although the user is signed in.
        QVERIFY(!agent->isSignedOut());
        QVERIFY(agent->isRunning());
    }

    void twoSignInsShareServicesAndNodeId()
    {
        FakePlatform platform;
        auto state = settledRoot();
        AgentService *agent = state->agentService();
        ApiService *api = state->apiService();
        // Created by the first configuration load and kept in the preferences, not in the
        // credentials, so clearing the sign-in leaves it alone.
        const QString nodeId = platform.preferences->values.value("node_id");
        QVERIFY(!nodeId.isEmpty());

        for (const QString &token : { QStringLiteral("first"), QStringLiteral("second") }) {
            platform.credentials->values.insert("token", token);
            state->_onLoginSuccess();
            // The reload runs in the background, so it is waited for before signing out again.
            QTRY_COMPARE(state->agentService()->config().token, token);
            awaitTask(state->_onLogout());
            QVERIFY(!state->loggedIn());
            // The same objects must serve both accounts: pointers taken before the first sign-in,
            // as agent and api are here, stay valid.
            QCOMPARE(state->agentService(), agent);
            QCOMPARE(state->apiService(), api);
            QCOMPARE(platform.preferences->values.value("node_id"), nodeId);
            QCOMPARE(state->agentService()->config().nodeId, nodeId);
        }
    }

    void disposalLeavesARunningAgentRunning()
    {
        FakePlatform platform;
        auto state = settledRoot();
        awaitTask(state->agentService()->start());
        QVERIFY(state->agentService()->isRunning());
        // Destroys the root and its services while the agent runs; the zero below shows that no
        // StopAgent call comes from their destructors.
        state.reset();
        QCOMPARE(_fake.callCount("StopAgent"), 0);
    }

    void unopenableAgentCoreIsShownAndRetried()
    {
        FakePlatform platform;
        // Drops the core in use before another file name is set, so that the root has to open the
        // absent one.
        FakeCore::dropAgentCore();
        FakeCore::useAsAgentCore("libvantrel_absent_core.so");
        VantrelAppState state;
        // Opened once the stored sign-in has been read.
        state.componentComplete();
        QTRY_VERIFY(state.initialized());
        // Startup still completes without an agent core: the root is initialized and the service
        // pointer stays null, so callers must check it.
        QVERIFY(!state.agentService());
        QVERIFY2(state.agentCoreError().startsWith(QStringLiteral("无法加载代理核心库 libvantrel_absent_core.so：")),
            qPrintable(state.agentCoreError()));
        // The loader's own reason follows the fixed text.
        QVERIFY(
            state.agentCoreError().size() > QStringLiteral("无法加载代理核心库 libvantrel_absent_core.so：").size());
        // The same failure in parts, for the screen whose title says it already.
        QCOMPARE(state.agentCoreFile(), QStringLiteral("libvantrel_absent_core.so"));
        // The full text is the fixed prefix, the file name, a full-width colon and the reason, so
        // it must end with the colon and agentCoreReason().
        QVERIFY(state.agentCoreError().endsWith(QStringLiteral("：") + state.agentCoreReason()));
        QVERIFY(!state.agentCoreReason().isEmpty());

        // Names the working core again before the retry; the setting outlives this test, so later
        // ones depend on it too.
        FakeCore::useAsAgentCore();
        QSignalSpy changed(&state, &VantrelAppState::stateChanged);
        state.retryAgentCore();
        // Checked without waiting: retryAgentCore() opens the core before it returns and reports
        // the new service and the cleared error texts with one stateChanged.
        QVERIFY(state.agentService());
        QCOMPARE(state.agentCoreError(), QString());
        QCOMPARE(state.agentCoreFile(), QString());
        QCOMPARE(state.agentCoreReason(), QString());
        QCOMPARE(changed.count(), 1);
        // The service made by the retry runs its own first configuration load, which ends later.
        QTRY_VERIFY(!state.agentService()->config().nodeId.isEmpty());
    }
};

// No window is shown here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestVantrelAppState)
#include "tst_vantrel_app_state.moc"
