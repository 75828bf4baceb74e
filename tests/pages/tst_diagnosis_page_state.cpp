// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_service_probe.h"
#include "closed_port.h"
#include "console_paths.h"
#include "fake_console.h"
#include "fake_core.h"
#include "fake_probes.h"
#include "fake_resolver.h"
#include "fake_stores.h"

#include "agent/agent_service.h"
#include "common/json.h"
#include "diagnosis/diagnosis_report.h"
#include "diagnosis/network_diagnosis.h"
#include "pages/diagnosis_page_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

using State = DiagnosisStep::State;

namespace {

const QString nodeId = QStringLiteral("6f1c2a9e-3b7d-4c55-9a1e-2d8b7c4e0f13");
const QString token = QStringLiteral("tok-RECOGNISABLE-9f8e7d");
const QString cookie = QStringLiteral("cookie-RECOGNISABLE-5c4b3a");

}

// The diagnosis screen's state against local fakes: the agent's step as the
// service gives it, leaving while a step runs, and the report, copied and
// exported with secrets masked.
class TestDiagnosisPageState : public QObject
{
    Q_OBJECT

    FakeCore _fake;
    FakeResolver _resolver;
    qint64 _now = 0;

    NetworkDiagnosis::Probes probes() { return fakeProbes(_resolver, _now); }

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
