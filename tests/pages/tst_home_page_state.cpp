// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "captured_log.h"
#include "fake_console.h"
#include "scripted_agent.h"

#include "agent/agent_service.h"
#include "console/update_service.h"
#include "pages/home_page_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <memory>

namespace {
using namespace std::chrono_literals;

// Qt Test cases that drive a HomePageState through its public calls while a scripted core feeds
// the real agent service underneath. Around each test and data row, init loads the agent and
// cleanup drops the screen before the agent. Most tests call showState, which wires the screen's
// signals into one ordered list of strings, then poll new agent status or press the button and
// compare that list, the flags and the core's call counts. The start-up check is swapped through a
// function member, so a test has to choose its check before it shows the screen.
const QByteArray versionPath = "/download/VERSION";

}

// The home screen's state against a real agent service over the scriptable agent
// core: what it derives, what its button does, how its clock turns, and that a
// closed screen does nothing.
class TestHomePageState : public QObject
{
    Q_OBJECT

    ScriptedAgent _agent;
    // Declared after the agent, so it is also destroyed first if cleanup has not already reset it;
    // the screen is handed a raw pointer to the agent's service.
    std::unique_ptr<HomePageState> _state;
    // What the screen showed, in order: "error:<text>", "plain:<text>", "config",
    // "update:<latest>".
    QStringList _shown;
    // The start-up check of the next screen shown.
    UpdateService::Check _check;

    // Builds a screen in a fixed order: listeners, then the check, then the service, then shown
    // and complete. Connecting first means that anything emitted during start-up is recorded too.
    // The returned reference is good until the next showState call or a reset of the pointer.
    HomePageState &showState()
    {
        _state = std::make_unique<HomePageState>();
        connect(_state.get(), &HomePageState::toastRequested, this,
            [this](const QString &text, const QString &variant) { _shown << variant + u':' + text; });
        connect(_state.get(), &HomePageState::configRequested, this, [this] { _shown << QStringLiteral("config"); });
        connect(_state.get(), &HomePageState::updateFound, this,
            [this](const UpdateInfo &info) { _shown << QStringLiteral("update:") + info.latestVersion; });
        // Copied in before the screen is shown, so a later change to the fixture's check does not
        // reach this screen.
        _state->_checkForUpdate = _check;
        _state->setAgentService(_agent.service.get());
        _state->setShown(true);
        _state->componentComplete();
        return *_state;
    }

    // The real check against a loopback download server, with a time limit short
    // enough for a test; `done` once it has ended, either way.
    static QCoro::Task<UpdateInfo> checkAt(QString current, QString baseUrl, bool *done)
    {
        // The guard runs when the coroutine body ends, by return or by exception, so a timeout or
        // an HTTP error also sets the flag. The strings are taken by value because a coroutine
        // keeps its by-value parameters in its own frame, where they survive the suspension.
        const auto finished = qScopeGuard([done] { *done = true; });
        co_return co_await UpdateService::checkUpdateAt(std::move(current), std::move(baseUrl), 300ms);
    }
    void checkAgainst(const FakeConsole &server, bool &done)
    {
        const QString base = server.url() + QStringLiteral("/download");
        // The lambda is not itself a coroutine: it copies the base address into checkAt's frame,
        // so the task does not depend on the lambda's captures. The flag is held by reference and
        // must outlive the running check.
        _check = [base, &done](QString current) { return checkAt(std::move(current), base, &done); };
    }

    // Null until the screen is shown and again after it is closed, which is why spinning tests the
    // pointer first.
    QVariantAnimation *spin() const { return _state->_spinController; }
    bool spinning() const { return spin() && spin()->state() == QAbstractAnimation::Running; }

private Q_SLOTS:
    void init()
    {
        _shown.clear();
        // The default check is built from the current version alone and needs no server. It must
        // lead to no update entry, because tests such as the address click compare the whole
        // recorded list.
        _check = [](QString current) { return ScriptedAgent::published(current, current); };
        QVERIFY(_agent.load());
    }
    void cleanup()
    {
        // The screen goes first, while the service it listens to still exists. Qt Test calls
        // cleanup after a failed row as well, so a failure does not leave a screen behind for the
        // next one.
        _state.reset();
        _agent.unload();
    }

    void displayStateFollowsFlags_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("stopped") << false << false << "stopped"
                                 << "未连接";
        // The running flag wins: a connected flag without a running agent still reads as stopped.
        QTest::newRow("stopped, connected flag left on") << false << true << "stopped"
                                                         << "未连接";
        QTest::newRow("connecting") << true << false << "connecting"
                                    << "连接中...";
        QTest::newRow("connected") << true << true << "connected"
                                   << "已连接";
    }
    void displayStateFollowsFlags()
    {
        QFETCH(bool, running);
        QFETCH(bool, connected);
        QFETCH(QString, status);
        QFETCH(QString, text);
        HomePageState &state = showState();
        // Leave the initial flags first, so that every row is a change the service notifies.
        _agent.pollStatus(true, !connected);
        // Created after the preparatory poll, so it counts the row's own change alone. For the row
        // "connecting" the service goes from (true, true) to (true, false), which must give
        // exactly one redraw.
        QSignalSpy redrawn(&state, &HomePageState::changed);
        _agent.pollStatus(running, connected);
        QCOMPARE(redrawn.count(), 1);
        QCOMPARE(state.status(), status);
        QCOMPARE(state.statusText(), text);
        // The button follows the running flag alone.
        QCOMPARE(state.isRunning(), running);
    }

    void showsServerAndAddressesOfTheConfiguration()
    {
        // Two interfaces with one address each; the screen is expected to flatten them into one
        // list in the same order.
        _agent.machine = [] {
            return LocalAddresses::Interfaces { { QHostAddress(QStringLiteral("10.0.0.5")) },
                { QHostAddress(QStringLiteral("192.168.1.20")) } };
        };
        HomePageState &state = showState();
        QSignalSpy redrawn(&state, &HomePageState::changed);
        // The reload finishes later, through the event loop, so this spy has to exist before the
        // call for wait to catch the notification.
        QSignalSpy reloaded(_agent.service.get(), &AgentService::changed);
        _agent.service->reloadConfig();
        QVERIFY(reloaded.wait());
        QCOMPARE(redrawn.count(), 1);
        QCOMPARE(state.server(), ScriptedAgent::serverUrl);
        QCOMPARE(state.connectIp(), QStringList({ QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.20") }));
    }

    void toggleAgent_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("stops");
        QTest::addColumn<bool>("runningAfter");

        const QString server = ScriptedAgent::serverUrl;
        const QStringList nothing;
        QTest::newRow("running: stopped")
            << server << "t" << true << QByteArray(R"({"status":"stopped"})") << nothing << 0 << 1 << false;
        QTest::newRow("running: stop refused") << server << "t" << true << QByteArray(R"({"error":"代理未运行"})")
                                               << QStringList { "error:代理未运行" } << 0 << 1 << true;
        // Status and error are handled independently: the agent counts as stopped and the error
        // text is still shown.
        QTest::newRow("running: stopped with an error too")
            << server << "t" << true << QByteArray(R"({"status":"stopped","error":"清理失败"})")
            << QStringList { "error:清理失败" } << 0 << 1 << false;
        // An error that is an object or a number gives no message, and without a status the
        // running flag stays as it was.
        QTest::newRow("running: error not a text")
            << server << "t" << true << QByteArray(R"({"error":{"code":5}})") << nothing << 0 << 1 << true;
        QTest::newRow("stopped: started")
            << server << "t" << false << QByteArray(R"({"status":"started"})") << nothing << 1 << 0 << true;
        QTest::newRow("stopped: start refused") << server << "t" << false << QByteArray(R"({"error":"令牌无效"})")
                                                << QStringList { "error:令牌无效" } << 1 << 0 << false;
        QTest::newRow("stopped: error not a text")
            << server << "t" << false << QByteArray(R"({"error":42})") << nothing << 1 << 0 << false;
        QTest::newRow("stopped: neither status nor error")
            << server << "t" << false << QByteArray("{}") << nothing << 1 << 0 << false;
        // Order matters here: the message comes first, then the request to open the configuration.
        // Both rows script an answer that would start the agent, so zero calls and a stopped agent
        // show that the button gave up before reaching the core.
        const QStringList configureFirst { "error:请先配置服务器和令牌", "config" };
        QTest::newRow("no token") << server << "" << false << QByteArray(R"({"status":"started"})") << configureFirst
                                  << 0 << 0 << false;
        QTest::newRow("no server") << ""
                                   << "t" << false << QByteArray(R"({"status":"started"})") << configureFirst << 0 << 0
                                   << false;
    }
    void toggleAgent()
    {
        QFETCH(QString, server);
        QFETCH(QString, token);
        QFETCH(bool, running);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, starts);
        QFETCH(int, stops);
        QFETCH(bool, runningAfter);
        // Only whether the token is empty matters; the "t" of the other rows is never handed to
        // the agent. The credentials are cleared before loadService so that the service loads
        // without them.
        if (token.isEmpty())
            _agent.platform->credentials->values.clear();
        QVERIFY(_agent.loadService(server));
        HomePageState &state = showState();
        if (running)
            _agent.pollStatus(true, true);
        // Set before the button is pressed, and only for the call that this running state should
        // lead to.
        _agent.core.setAnswer(running ? "StopAgent" : "StartAgent", answer);

        state.toggleAgent();
        // Waits for the sum, so a call to the wrong function also ends the wait and is then caught
        // by the two separate counts. In the rows without a token or server the sum is 0 and the
        // wait passes at once.
        QTRY_COMPARE(_agent.core.callCount("StartAgent") + _agent.core.callCount("StopAgent"), starts + stops);
        QCOMPARE(_agent.core.callCount("StartAgent"), starts);
        QCOMPARE(_agent.core.callCount("StopAgent"), stops);
        QCOMPARE(_shown, shown);
        QCOMPARE(_agent.service->isRunning(), runningAfter);
        // The service and the screen are compared separately, so a screen that kept a stale flag
        // of its own would fail here.
        QCOMPARE(state.isRunning(), runningAfter);
    }

    void startOrStopThatThrowsShowsNothing_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("start") << false;
        QTest::newRow("stop") << true;
    }
    // A null answer from the core must end as a single log line in the uncaught category, with no
    // message on the screen and the agent's state unchanged.
    void startOrStopThatThrowsShowsNothing()
    {
        QFETCH(bool, running);
        HomePageState &state = showState();
        if (running)
            _agent.pollStatus(true, false);
        _agent.core.setNullAnswer(running ? "StopAgent" : "StartAgent");
        // Capturing starts after the set-up, so the expected count of one covers only what the
        // button press logs.
        CapturedLog log;
        state.toggleAgent();
        QTRY_COMPARE(log.lines.size(), 1);
        QCOMPARE(log.lines.first().category, QStringLiteral("vantrel.uncaught"));
        QVERIFY(_shown.isEmpty());
        QCOMPARE(state.isRunning(), running);
        QCOMPARE(state.status(), running ? QStringLiteral("connecting") : QStringLiteral("stopped"));
    }

    void spinTurnsOnlyWhileConnecting()
    {
        HomePageState &state = showState();
        QVERIFY(spin());
        QVERIFY(!spinning());

        _agent.pollStatus(true, false);
        QVERIFY(spinning());
        // Another notification while connecting keeps the turn going, not restarted.
        spin()->setCurrentTime(300);
        _agent.pollNewLogLine();
        QVERIFY(spinning());
        // A restart would put the loop time back to 0, so finding 300 shows that the same turn
        // went on.
        QCOMPARE(spin()->currentLoopTime(), 300);

        // Connected: still and upright.
        spin()->setCurrentTime(500);
        // The turn is a fraction: 500 ms into the loop reads as 0.5, half way round. Changing the
        // length of the loop breaks this expectation.
        QCOMPARE(state.spinTurn(), 0.5);
        _agent.pollStatus(true, true);
        QVERIFY(!spinning());
        QCOMPARE(state.spinTurn(), 0.0);

        // Connection lost: turning again; stopped: still and upright.
        _agent.pollStatus(true, false);
        QVERIFY(spinning());
        // Moves the icon off upright first; otherwise the 0.0 below would hold even if stopping
        // did not reset it.
        spin()->setCurrentTime(250);
        _agent.pollStatus(false, false);
        QVERIFY(!spinning());
        QCOMPARE(state.spinTurn(), 0.0);
    }

    // Covered by another page or in a hidden window, the icon rests upright; seen
    // again, it turns again from upright, if the agent still connects.
    void spinRestsWhileNobodySeesIt()
    {
        HomePageState &state = showState();
        _agent.pollStatus(true, false);
        spin()->setCurrentTime(300);

        state.setVisibleToUser(false);
        QVERIFY(!spinning());
        QCOMPARE(state.spinTurn(), 0.0);
        // Notifications while unseen do not wake it.
        _agent.pollNewLogLine();
        _agent.pollStatus(true, false);
        QVERIFY(!spinning());

        state.setVisibleToUser(true);
        QVERIFY(spinning());
        // The turn had reached 300 ms before it was hidden, but it starts over from 0 instead of
        // resuming there.
        QCOMPARE(state.spinTurn(), 0.0);

        // Connected while unseen: still when seen again.
        state.setVisibleToUser(false);
        _agent.pollStatus(true, true);
        state.setVisibleToUser(true);
        QVERIFY(!spinning());
    }

    void firstShownWhileConnectingStaysStillUntilTheNextChange()
    {
        // Polled before the screen exists, so the screen misses this notification. It reads its
        // status from the service straight away, but the icon begins to turn only on a
        // notification that arrives while it listens.
        _agent.pollStatus(true, false);
        QCOMPARE(_agent.service->isRunning(), true);
        HomePageState &state = showState();
        QCOMPARE(state.status(), QStringLiteral("connecting"));
        QVERIFY(!spinning());
        // A new log line is enough to start the turn, although neither status flag has changed.
        _agent.pollNewLogLine();
        QVERIFY(spinning());
    }

    void addressClickCopiesWithConfirmation()
    {
        HomePageState &state = showState();
        state.copyAddress(QStringLiteral("10.0.0.5"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10.0.0.5"));
        QCOMPARE(_shown, QStringList { QStringLiteral("plain:已复制 10.0.0.5") });
    }

    void startupCheck_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<bool>("versionReadable");
        QTest::addColumn<QStringList>("shown");
        // The trailing line break must be trimmed by the check: "1.4.0\n" in the first row is
        // reported as 1.4.0. The "same version" row relies on this text not counting as newer than
        // what the scripted core reports.
        const ScriptedAnswer version { 200, { "Content-Type: text/plain" }, "0.0.0-fake\n" };
        QTest::newRow("newer published") << ScriptedAnswer { 200, { "Content-Type: text/plain" }, "1.4.0\n" } << true
                                         << QStringList { "update:1.4.0" };
        QTest::newRow("same version") << version << true << QStringList();
        QTest::newRow("no version file") << ScriptedAnswer { 404, {}, "Not Found" } << true << QStringList();
        QTest::newRow("empty version file") << ScriptedAnswer { 200, {}, "" } << true << QStringList();
        // The server never completes this answer, so the check ends through its 300 ms limit.
        QTest::newRow("no answer in time") << ScriptedAnswer::stalling() << true << QStringList();
        QTest::newRow("library cannot say its version") << version << false << QStringList();
    }
    void startupCheck()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(bool, versionReadable);
        QFETCH(QStringList, shown);
        FakeConsole server;
        server.script(versionPath, answer);
        if (!versionReadable)
            _agent.core.setNullAnswer("GetVersion");
        bool done = false;
        checkAgainst(server, done);
        showState();
        // The screen asks the core for its own version first; the request to the server depends on
        // that answer.
        QTRY_COMPARE(_agent.core.callCount("GetVersion"), 1);
        // Without a version the check ends before it asks the server.
        if (versionReadable)
            QTRY_VERIFY(done);
        QCOMPARE(_shown, shown);
        QCOMPARE(server.requestsTo(versionPath).size(), versionReadable ? 1 : 0);
        // Once per screen: showing it again does not check again.
        _state->setShown(true);
        QCOMPARE(server.requestsTo(versionPath).size(), versionReadable ? 1 : 0);
    }

    void startupCheckAnsweredAfterClosingShowsNothing()
    {
        FakeConsole server;
        // Slow enough to be still on its way when the screen closes.
        server.script(versionPath,
            ScriptedAnswer { 200, { "Content-Type: text/plain" }, "1.4.0", ScriptedAnswer::Delivery::Trickle, 10ms });
        bool done = false;
        checkAgainst(server, done);
        showState();
        // Closing before the request has arrived would test a different case, so the test waits
        // until the server has seen it.
        QTRY_COMPARE(server.requestsTo(versionPath).size(), 1);
        // Closed while the answer is on its way.
        _state->setShown(false);
        // Closing does not cancel the check; it runs to its end and its result is dropped. The
        // signal connections still stand, so an update reported now would be recorded as
        // "update:1.4.0".
        QTRY_VERIFY(done);
        QCOMPARE(server.requestsTo(versionPath).size(), 1);
        QVERIFY(_shown.isEmpty());
    }

    void listensOnlyWhileShown()
    {
        // Built by hand instead of through showState, because the test has to look at the screen
        // between being set up and being shown.
        _state = std::make_unique<HomePageState>();
        HomePageState &state = *_state;
        QSignalSpy redrawn(&state, &HomePageState::changed);
        state.setAgentService(_agent.service.get());
        state.componentComplete();
        // Set-up may already have asked for a redraw; clearing leaves only what later
        // notifications cause.
        redrawn.clear();
        // Not shown yet: no listener.
        _agent.pollStatus(true, false);
        QCOMPARE(redrawn.count(), 0);
        QVERIFY(!spin());

        state.setShown(true);
        QVERIFY(spin());
        _agent.pollStatus(true, true);
        QCOMPARE(redrawn.count(), 1);

        // Closed: the listener is gone, and a notification changes nothing.
        state.setShown(false);
        QVERIFY(!spin());
        redrawn.clear();
        _agent.pollStatus(true, false);
        _agent.pollNewLogLine();
        QCOMPARE(redrawn.count(), 0);
        QVERIFY(!spin());
        // Closing is for good.
        state.setShown(true);
        // The second setShown(true) is ignored, so a screen that is needed again has to be created
        // anew.
        QVERIFY(!state.shown());
        _agent.pollStatus(true, true);
        QCOMPARE(redrawn.count(), 0);
    }

    void notificationAfterTheScreenIsGoneIsHarmless()
    {
        showState();
        // Destroyed without setShown(false) first, so the destructor itself has to detach the
        // listener.
        _state.reset();
        // A listener left behind would run on freed memory here.
        _agent.pollStatus(true, false);
        _agent.pollNewLogLine();
        QCOMPARE(_agent.service->isRunning(), true);
    }
};

// Supplies main with the application object that the clipboard and the event loop need. The moc
// include below is required because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(TestHomePageState)
#include "tst_home_page_state.moc"
