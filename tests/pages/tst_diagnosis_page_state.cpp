// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_service_probe.h"
#include "closed_port.h"
#include "connect_proxy.h"
#include "console_paths.h"
#include "fake_console.h"
#include "fake_core.h"
#include "fake_resolver.h"
#include "fake_stores.h"
#include "tls_server.h"

#include "agent/agent_service.h"
#include "common/json.h"
#include "pages/diagnosis_page_state.h"
#include "pages/diagnosis_report.h"
#include "pages/network_diagnosis.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QNetworkProxy>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using State = DiagnosisStep::State;

namespace {

const QString nodeId = QStringLiteral("6f1c2a9e-3b7d-4c55-9a1e-2d8b7c4e0f13");
const QString token = QStringLiteral("tok-RECOGNISABLE-9f8e7d");
const QString cookie = QStringLiteral("cookie-RECOGNISABLE-5c4b3a");

}

// The diagnosis steps against local fakes: a resolver, a closed port, TLS servers
// with untrusted and expired certificates, the fake console; and the report.
class TestDiagnosisPageState : public QObject
{
    Q_OBJECT

    FakeCore _fake;
    FakeResolver _resolver;
    qint64 _now = 0;

    NetworkDiagnosis::Probes probes(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        NetworkDiagnosis::Probes probes;
        probes.resolve = _resolver.resolver();
        probes.addresses = [] {
            return LocalAddresses::Interfaces { { QHostAddress(QStringLiteral("192.168.1.20")),
                                                    QHostAddress(QStringLiteral("127.0.0.1")) },
                { QHostAddress(QStringLiteral("10.0.0.5")) } };
        };
        probes.agentCoreVersion = [] { return QStringLiteral("2.3.4"); };
        probes.proxy = [](const QUrl &) { return QNetworkProxy(QNetworkProxy::NoProxy); };
        // Every reading 5 ms later than the one before: each step takes 5 ms.
        probes.clock = [this] { return _now += 5; };
        probes.limit = limit;
        return probes;
    }

    // The agent core's next log page holds these lines; the service takes them.
    void giveLogs(AgentService &agent, const std::vector<std::string> &lines)
    {
        _fake.setAnswer(
            "GetLogs", QByteArray::fromStdString(Json { { "logs", lines }, { "offset", lines.size() } }.dump()));
        AgentServiceProbe::pollLogs(agent);
    }

    void runToEnd(DiagnosisPageState &state, AgentService &agent)
    {
        state._probes = probes();
        state.setAgentService(&agent);
        state.run();
        QTRY_VERIFY(state.finished());
    }

    static QList<State> states(const NetworkDiagnosis &diagnosis)
    {
        QList<State> states;
        for (const DiagnosisStep &step : diagnosis.steps())
            states << step.state;
        return states;
    }

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }
    void init()
    {
        _fake.reset();
        _fake.setAnswer("GetVersion", "1.0.0");
        _resolver = {};
        _resolver.names.insert(QStringLiteral("localhost"), QHostAddress::LocalHost);
        _resolver.names.insert(QStringLiteral("vantrel.test"), QHostAddress::LocalHost);
    }

    // Each step's failure ends the run there, with its reason and what it means
    // for the user; the steps after it are not run and the console is not asked.
    void failureStopsTheRun_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("server"); // "closed", a certificate's name, or a console answer
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("advice");

        QTest::newRow("name does not resolve") << "http"
                                               << "console.invalid"
                                               << "500" << int(NetworkDiagnosis::Resolve) << "无法解析 console.invalid"
                                               << "无法解析控制台地址，请检查网络或 DNS 设置";
        QTest::newRow("closed port") << "http"
                                     << "127.0.0.1"
                                     << "closed" << int(NetworkDiagnosis::Connect) << "连接被拒绝"
                                     << "无法连接到控制台，请检查网络、防火墙或代理设置";
        const QString tlsAdvice
            = QStringLiteral("无法与控制台建立安全连接，请检查系统时间，或网络中是否有拦截 HTTPS 的设备");
        QTest::newRow("untrusted certificate")
            << "https"
            << "localhost"
            << "untrusted" << int(NetworkDiagnosis::Handshake) << "证书的签发者不受信任" << tlsAdvice;
        QTest::newRow("expired certificate")
            << "https"
            << "localhost"
            << "expired" << int(NetworkDiagnosis::Handshake) << "证书已过期；证书的签发者不受信任" << tlsAdvice;
        QTest::newRow("certificate for another name") << "https"
                                                      << "vantrel.test"
                                                      << "untrusted" << int(NetworkDiagnosis::Handshake)
                                                      << "证书与控制台地址不符；证书的签发者不受信任" << tlsAdvice;
        const QString answerAdvice = QStringLiteral("控制台没有正常应答，请稍后重试或联系管理员");
        QTest::newRow("500") << "http"
                             << "127.0.0.1"
                             << "500" << int(NetworkDiagnosis::Answer) << "控制台返回 HTTP 500" << answerAdvice;
        QTest::newRow("not JSON") << "http"
                                  << "127.0.0.1"
                                  << "html" << int(NetworkDiagnosis::Answer) << "控制台的应答不是 JSON" << answerAdvice;
        QTest::newRow("JSON but not an object")
            << "http"
            << "127.0.0.1"
            << "array" << int(NetworkDiagnosis::Answer) << "控制台的应答不是 JSON" << answerAdvice;
        QTest::newRow("stall") << "http"
                               << "127.0.0.1"
                               << "stall" << int(NetworkDiagnosis::Answer) << "超时：100 毫秒内没有完成"
                               << answerAdvice;
    }
    void failureStopsTheRun()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, host);
        QFETCH(QString, server);
        QFETCH(int, failing);
        QFETCH(QString, detail);
        QFETCH(QString, advice);

        FakeConsole console;
        if (server == QLatin1String("500"))
            console.script(sitePath, ScriptedAnswer::json(500, R"({"message":"boom"})"));
        else if (server == QLatin1String("html"))
            console.script(sitePath, { 200, { "Content-Type: text/html" }, "<html>portal</html>" });
        else if (server == QLatin1String("array"))
            console.script(sitePath, ScriptedAnswer::json(200, "[1,2]"));
        else if (server == QLatin1String("stall"))
            console.script(sitePath, ScriptedAnswer::stalling());
        std::unique_ptr<TlsServer> tls;
        quint16 port = QUrl(console.url()).port();
        if (server == QLatin1String("closed")) {
            port = closedLoopbackPort();
        } else if (scheme == QLatin1String("https")) {
            tls = std::make_unique<TlsServer>(server);
            QVERIFY(tls->isListening());
            port = tls->port();
        }

        // Only the stall waits for its limit; the others have time for a handshake on
        // a loaded machine, so that a slow step is never taken for the failing one.
        const bool stalls = server == QLatin1String("stall");
        NetworkDiagnosis diagnosis(QUrl(QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port)), nullptr,
            stalls ? probes(std::chrono::milliseconds(100)) : probes());
        QSignalSpy finished(&diagnosis, &NetworkDiagnosis::finished);
        diagnosis.run();
        QTRY_VERIFY_WITH_TIMEOUT(!diagnosis.running(), 30000);
        // The run ends once, also when its limit ended a request that then answered
        // with its own abort.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);

        const QList<DiagnosisStep> &steps = diagnosis.steps();
        for (int i = 0; i < failing; ++i)
            QVERIFY2(
                steps[i].state == State::Passed || steps[i].state == State::NotApplicable, qPrintable(steps[i].title));
        QCOMPARE(steps[failing].state, State::Failed);
        QCOMPARE(steps[failing].detail, detail);
        QCOMPARE(steps[failing].advice, advice);
        QVERIFY(steps[failing].elapsedMs.has_value());
        for (int i = failing + 1; i < NetworkDiagnosis::StepCount; ++i) {
            QCOMPARE(steps[i].state, State::Waiting);
            QVERIFY(!steps[i].elapsedMs);
        }
        if (failing < NetworkDiagnosis::Answer)
            QVERIFY(console.requestsTo(sitePath).isEmpty());
    }

    // A name that never resolves is ended by the step's limit.
    void lookupThatNeverEnds()
    {
        _resolver.hold = true;
        NetworkDiagnosis diagnosis(
            QUrl(QStringLiteral("http://localhost:9")), nullptr, probes(std::chrono::milliseconds(50)));
        diagnosis.run();
        QTRY_VERIFY(!diagnosis.running());
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].state, State::Failed);
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].detail, QStringLiteral("超时：50 毫秒内没有完成"));
        QCOMPARE(states(diagnosis).count(State::Waiting), NetworkDiagnosis::StepCount - 1);
    }

    // All steps in their order, each begun after the one before ended, and what
    // each found.
    void passesInOrder()
    {
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, R"({"site_name":"Vantrel"})"));
        NetworkDiagnosis diagnosis(QUrl(console.url()), nullptr, probes());
        QList<int> begun;
        connect(&diagnosis, &NetworkDiagnosis::changed, this, [&] {
            const QList<State> now = states(diagnosis);
            if (now.count(State::Running) == 1)
                begun << int(now.indexOf(State::Running));
        });
        QSignalSpy finished(&diagnosis, &NetworkDiagnosis::finished);
        diagnosis.run();
        QTRY_COMPARE(finished.size(), 1);

        QCOMPARE(begun, QList<int>({ 0, 1, 2, 3, 4, 5 }));
        const QList<DiagnosisStep> &steps = diagnosis.steps();
        QCOMPARE(states(diagnosis),
            QList<State>(
                { State::Passed, State::Passed, State::NotApplicable, State::Passed, State::Passed, State::Passed }));
        QCOMPARE(steps[NetworkDiagnosis::Resolve].detail, QStringLiteral("127.0.0.1"));
        QCOMPARE(steps[NetworkDiagnosis::Agent].detail, QStringLiteral("已停止；代理核心版本 2.3.4"));
        QCOMPARE(steps[NetworkDiagnosis::Addresses].detail, QStringLiteral("192.168.1.20, 10.0.0.5"));
        QCOMPARE(console.requestsTo(sitePath).size(), 1);
        QCOMPARE(console.requestsTo(sitePath).constFirst().method, QByteArray("GET"));
    }

    // A name the resolver gives is where the connection goes.
    void resolvedAddressesAreShown()
    {
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, "{}"));
        NetworkDiagnosis diagnosis(
            QUrl(QStringLiteral("http://vantrel.test:%1").arg(QUrl(console.url()).port())), nullptr, probes());
        diagnosis.run();
        QTRY_VERIFY(!diagnosis.running());
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].detail, QStringLiteral("127.0.0.1"));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Connect].state, State::Passed);
    }

    // A name whose first address refuses: the connection goes on to the next, as
    // sign-in's requests do, and the handshake and the request follow it there.
    void everyAddressIsTried()
    {
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, "{}"));
        const quint16 port = QUrl(console.url()).port();
        _resolver.severalNames.insert(QStringLiteral("two.test"),
            { QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QHostAddress::LocalHost) });
        NetworkDiagnosis diagnosis(QUrl(QStringLiteral("http://two.test:%1").arg(port)), nullptr, probes());
        diagnosis.run();
        QTRY_VERIFY(!diagnosis.running());
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].detail, QStringLiteral("127.0.0.2, 127.0.0.1"));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Connect].state, State::Passed);
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Connect].detail, QStringLiteral("127.0.0.1 端口 %1").arg(port));
    }

    // With the system's proxy set, as sign-in's requests take it: the console's
    // name is left to the proxy, and the connection and the request go through it.
    void goesThroughTheSystemProxy()
    {
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, "{}"));
        ConnectProxy proxy;
        qputenv("http_proxy", proxy.url());
        const auto unset = qScopeGuard([] { qunsetenv("http_proxy"); });
        const QByteArray target = "console.invalid:" + QByteArray::number(QUrl(console.url()).port());
        NetworkDiagnosis::Probes given = probes();
        given.proxy = NetworkDiagnosis::systemProxy;
        NetworkDiagnosis diagnosis(QUrl(QString::fromLatin1("http://" + target)), nullptr, given);
        diagnosis.run();
        QTRY_VERIFY_WITH_TIMEOUT(!diagnosis.running(), 10000);
        QCOMPARE(states(diagnosis).mid(0, NetworkDiagnosis::Agent),
            QList<State>({ State::Passed, State::Passed, State::NotApplicable, State::Passed }));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].detail,
            QStringLiteral("经代理 127.0.0.1:%1，由代理解析").arg(QUrl(QString::fromLatin1(proxy.url())).port()));
        QCOMPARE(proxy.targets, QByteArrayList({ target, target }));
        QCOMPARE(console.requestsTo(sitePath).size(), 1);
    }

    // A run that was cancelled, or replaced by a new one, leaves no result: its
    // late lookup lands nowhere.
    void earlierRunLandsNowhere()
    {
        _resolver.hold = true;
        NetworkDiagnosis diagnosis(QUrl(QStringLiteral("http://localhost:9")), nullptr, probes());
        diagnosis.run();
        diagnosis.cancel();
        QVERIFY(!diagnosis.running());
        QCOMPARE(states(diagnosis).count(State::Waiting), NetworkDiagnosis::StepCount);
        QSignalSpy changed(&diagnosis, &NetworkDiagnosis::changed);
        _resolver.answer(0, QStringLiteral("console.invalid"));
        QCOMPARE(changed.size(), 0);

        diagnosis.run();
        _resolver.answer(0, QStringLiteral("console.invalid"));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].state, State::Running);
        _resolver.answer(1, QStringLiteral("console.invalid"));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].state, State::Failed);
    }

    // The screen's state goes while the console stalls: nothing lands later and
    // nothing breaks.
    void leavingCancels()
    {
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::stalling());
        FakePlatform platform;
        auto agent = std::make_unique<AgentService>(console.url(), AgentService::PollIntervals {});
        auto *state = new DiagnosisPageState;
        state->_probes = probes();
        state->setAgentService(agent.get());
        QPointer<NetworkDiagnosis> engine = &state->_diagnosis();
        state->run();
        QTRY_COMPARE(engine->steps()[NetworkDiagnosis::Answer].state, State::Running);
        QTRY_COMPARE(console.requestsTo(sitePath).size(), 1);
        delete state;
        QVERIFY(!engine);
        // The aborted request ends; its end has nobody to tell.
        QCoreApplication::processEvents();
    }

    // The last two steps fail on their own: an agent core that cannot tell its
    // version, a machine with no address the agent could announce.
    void localStepsFail_data()
    {
        QTest::addColumn<bool>("versionFails");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("advice");
        QTest::newRow("version unreadable") << true << int(NetworkDiagnosis::Agent) << "无法读取代理核心版本：库已卸载"
                                            << "无法读取代理状态，请重新安装应用";
        QTest::newRow("loopback only") << false << int(NetworkDiagnosis::Addresses) << "没有找到"
                                       << "本机没有可用的 IPv4 地址，请检查网络连接";
    }
    void localStepsFail()
    {
        QFETCH(bool, versionFails);
        QFETCH(int, failing);
        QFETCH(QString, detail);
        QFETCH(QString, advice);
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, "{}"));
        NetworkDiagnosis::Probes given = probes();
        if (versionFails)
            given.agentCoreVersion = []() -> QString { throw std::runtime_error("库已卸载"); };
        given.addresses = [] { return LocalAddresses::Interfaces { { QHostAddress(QStringLiteral("127.0.0.1")) } }; };
        NetworkDiagnosis diagnosis(QUrl(console.url()), nullptr, given);
        diagnosis.run();
        QTRY_VERIFY(!diagnosis.running());
        QCOMPARE(diagnosis.steps()[failing].state, State::Failed);
        QCOMPARE(diagnosis.steps()[failing].detail, detail);
        QCOMPARE(diagnosis.steps()[failing].advice, advice);
        QCOMPARE(states(diagnosis).count(State::Failed), 1);
    }

    // The agent's state as the step reads it: running but not connected fails the
    // step with the agent's own last reason, whatever the steps before found.
    void agentConnecting()
    {
        FakePlatform platform;
        AgentService agent(QStringLiteral("http://127.0.0.1:9"), AgentService::PollIntervals {});
        _fake.setAnswer("GetStatus", R"({"running":true,"connected":false})");
        AgentServiceProbe::pollStatus(agent);
        _fake.setAnswer("GetLogs",
            R"({"logs":["2026-01-01 10:00:00 连接失败，1 秒后重试：无法解析主机名：Could not resolve host: old",)"
            R"("2026-01-01 10:00:01 连接失败，2 秒后重试：证书无效：SSL certificate problem: self-signed certificate",)"
            R"("2026-01-01 10:00:02 心跳成功"],"offset":3})");
        AgentServiceProbe::pollLogs(agent);
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, "{}"));
        NetworkDiagnosis diagnosis(QUrl(console.url()), &agent, probes());
        diagnosis.run();
        QTRY_VERIFY(!diagnosis.running());
        const DiagnosisStep &step = diagnosis.steps()[NetworkDiagnosis::Agent];
        QCOMPARE(step.state, State::Failed);
        QCOMPARE(step.detail,
            QStringLiteral(
                "连接中，已 0 秒；代理核心版本 2.3.4；证书无效：SSL certificate problem: self-signed certificate"));
        QCOMPARE(step.advice, QStringLiteral("代理没能连接到控制台，请按上面代理报告的原因检查网络、代理或证书设置"));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Addresses].state, State::Waiting);
        QVERIFY(agent.connectingSince());
        _fake.setAnswer("GetStatus", R"({"running":true,"connected":true})");
        AgentServiceProbe::pollStatus(agent);
        // Connected, the wait is over: a later loss of the connection counts anew.
        QVERIFY(!agent.connectingSince());
        diagnosis.run();
        QTRY_VERIFY(!diagnosis.running());
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Agent].state, State::Passed);
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Agent].detail, QStringLiteral("已连接；代理核心版本 2.3.4"));
    }

    // The report word for word; a token and a cookie in the stores and a token
    // in the log never reach it, and the node identifier only by its start.
    void reportKeepsSecretsOut()
    {
        FakePlatform platform;
        platform.preferences->values.insert(QStringLiteral("node_id"), nodeId);
        platform.credentials->values.insert(QStringLiteral("token"), token);
        platform.credentials->values.insert(QStringLiteral("auth_cookies"), QStringLiteral("session=") + cookie);
        const quint16 port = closedLoopbackPort();
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(port);
        AgentService agent(url, AgentService::PollIntervals {});
        QTRY_COMPARE(agent.config().token, token);
        giveLogs(
            agent, { "started with token " + token.toStdString(), "node " + nodeId.toStdString() + " connecting" });

        DiagnosisPageState state;
        runToEnd(state, agent);
        QVERIFY(state.finished());

        const QString report = QStringLiteral("网络诊断报告\n"
                                              "控制台：%1\n"
                                              "节点标识：6f1c2a9e…\n"
                                              "1. 解析控制台地址：通过（5 毫秒） — 127.0.0.1\n"
                                              "2. 连接控制台端口：失败（5 毫秒） — 连接被拒绝\n"
                                              "   无法连接到控制台，请检查网络、防火墙或代理设置\n"
                                              "3. TLS 握手与证书：未运行\n"
                                              "4. 控制台应答：未运行\n"
                                              "5. 代理状态：未运行\n"
                                              "6. 本机地址：未运行\n")
                                   .arg(url);
        QCOMPARE(state.report(), report);

        const QString exported = QString::fromUtf8(state._exportBytes());
        const QString expected = report
            + QStringLiteral("\n应用版本：1.0.0\n操作系统：%1（内核 %2）\nQt 版本：%3\n\n最近的运行日志（2 行）：\n"
                             "started with token ***\nnode 6f1c2a9e… connecting\n")
                  .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), QString::fromLatin1(qVersion()));
        QCOMPARE(exported, expected);
        for (const QString &secret : { token, cookie, nodeId }) {
            QVERIFY2(!report.contains(secret), qPrintable(secret));
            QVERIFY2(!exported.contains(secret), qPrintable(secret));
        }
    }

    // Secrets in the shapes a log line gives them, as the report and the log are masked.
    void maskedLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        const QString encodable = QStringLiteral("tok+RECOGNISABLE/9f8e=");
        QTest::newRow("as it is") << "token " + token + " sent"
                                  << "token *** sent";
        QTest::newRow("percent-encoded") << "https://c.example/x/"
                + QString::fromLatin1(QUrl::toPercentEncoding(encodable)) + " refused"
                                         << "https://c.example/x/*** refused";
        QTest::newRow("percent-encoded, small hex")
            << "got " + QString::fromLatin1(QUrl::toPercentEncoding(encodable)).toLower() << "got ***";
        QTest::newRow("cut at the line cap") << "2026-01-01 10:00:00 request " + token.left(12) + "…"
                                             << "2026-01-01 10:00:00 request ***…";
        QTest::newRow("node identifier in capitals") << "node " + nodeId.toUpper() << "node 6f1c2a9e…";
        QTest::newRow("node identifier without dashes") << "node " + QString(nodeId).remove(u'-') << "node 6f1c2a9e…";
        QTest::newRow("query of an address")
            << "连接失败，1 秒后重试：无法连接到服务器：https://c.example:8443/api?key=abc&x=1 down"
            << "连接失败，1 秒后重试：无法连接到服务器：https://c.example:8443/api?*** down";
        QTest::newRow("ordinary text stays") << "已连接到控制台 tok"
                                             << "已连接到控制台 tok";
    }
    void maskedLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        const QStringList secrets { token, QStringLiteral("tok+RECOGNISABLE/9f8e=") };
        QCOMPARE(DiagnosisReport::masked(line, nodeId, secrets), expected);
    }

    // The report on the clipboard is masked as the exported file is: the agent's
    // failure line in its step quotes what the agent logged.
    void copiedReportIsMasked()
    {
        FakePlatform platform;
        platform.preferences->values.insert(QStringLiteral("node_id"), nodeId);
        platform.credentials->values.insert(QStringLiteral("token"), token);
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, "{}"));
        AgentService agent(console.url(), AgentService::PollIntervals {});
        QTRY_COMPARE(agent.config().token, token);
        _fake.setAnswer("GetStatus", R"({"running":true,"connected":false})");
        AgentServiceProbe::pollStatus(agent);
        giveLogs(agent,
            { "连接失败，1 秒后重试：HTTP 401 for https://c.example/?t=" + token.toStdString() + " node "
                + nodeId.toUpper().toStdString() });
        DiagnosisPageState state;
        runToEnd(state, agent);
        QVERIFY(state.finished());
        QVERIFY(state.report().contains(token));

        QGuiApplication::clipboard()->clear();
        state.copyReport();

        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("HTTP 401 for https://c.example/?***")));
        QVERIFY(!copied.contains(token));
        QVERIFY(!copied.contains(nodeId.toUpper()));
    }

    // The token of the account signed out before stays out of the log the agent
    // wrote under it.
    void formerAccountsTokenMasked()
    {
        FakePlatform platform;
        platform.credentials->values.insert(QStringLiteral("token"), token);
        FakeConsole console;
        AgentService agent(console.url(), AgentService::PollIntervals {});
        QTRY_COMPARE(agent.config().token, token);
        giveLogs(agent, { "heartbeat as " + token.toStdString() });
        agent.beginSignOut();
        agent.completeSignOut();
        QCOMPARE(agent.config().token, QString());

        DiagnosisPageState state;
        state._probes = probes();
        state.setAgentService(&agent);
        const QString exported = QString::fromUtf8(state._exportBytes());

        QVERIFY(exported.contains(QStringLiteral("heartbeat as ***")));
        QVERIFY(!exported.contains(token));
    }

    // A user name and password in the console's address stay out of the report.
    void addressCredentialsStayOut()
    {
        const QList<DiagnosisStep> steps = NetworkDiagnosis::waitingSteps();
        const QString text
            = DiagnosisReport::text(QUrl(QStringLiteral("https://admin:hunter2@console.example/?key=abc")), {}, steps);
        QVERIFY(
            text.startsWith(QStringLiteral("网络诊断报告\n控制台：https://console.example/\n节点标识：尚未生成\n")));
        QVERIFY(!text.contains(QStringLiteral("hunter2")));
        QVERIFY(!text.contains(QStringLiteral("abc")));
    }
};

QTEST_MAIN(TestDiagnosisPageState)
#include "tst_diagnosis_page_state.moc"
