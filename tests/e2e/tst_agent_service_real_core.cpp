// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_service_probe.h"
#include "await_task.h"
#include "console_paths.h"
#include "fake_console.h"
#include "fake_core.h"
#include "fake_stores.h"

#include "agent/agent_core_ffi.h"
#include "agent/agent_service.h"
#include "agent/dynamic_library.h"

#include <QScopeGuard>
#include <QTest>

class TestAgentServiceRealCore : public QObject
{
    Q_OBJECT

private slots:
    // The real agent core against a loopback console: started, polled until the
    // first heartbeat (sent at once) is answered, then stopped.
    void realAgentCoreConnectsAndStops()
    {
        FakeConsole console(keptAlive);
        console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
        QVERIFY(console.isListening());
        FakePlatform platform;
        platform.credentials->values.insert("token", "real-token");
        AgentService service(console.url(), {});
        QTRY_COMPARE(service.config().token, QStringLiteral("real-token"));

        const Json started = awaitTask(service.start());
        QVERIFY2(started.contains("status"), started.dump().c_str());
        QVERIFY(service.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT((AgentServiceProbe::pollStatus(service), service.isConnected()), 10000);
        QCOMPARE(console.requestsTo(heartbeatPath).last().headerValues("Authorization").value(0),
            QByteArray("Bearer real-token"));
        AgentServiceProbe::pollLogs(service);
        QVERIFY(!service.logs().isEmpty());

        const Json stopped = service.stop();
        QVERIFY2(stopped.contains("status"), stopped.dump().c_str());
        QVERIFY(!service.isRunning() && !service.isConnected() && !AgentServiceProbe::statusTimer(service));
        AgentServiceProbe::pollStatus(service);
        QVERIFY(!service.isRunning());
    }

    // The bridge passes the low 32 bits of the offset, the core reads them as the
    // position nearest its own. Builds of the core whose log starts three lines
    // below 2^31 and 2^32 let the service's polls cross both: each line arrives
    // once, and the offset keeps growing past 32 bits.
    void logOffsetsCross32Bits_data()
    {
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<qint64>("firstPosition");
        QTest::newRow("2^31") << QByteArray(VANTREL_LOG_NEAR_2P31_FILE) << (qint64(1) << 31) - 3;
        QTest::newRow("2^32") << QByteArray(VANTREL_LOG_NEAR_2P32_FILE) << (qint64(1) << 32) - 3;
    }
    void logOffsetsCross32Bits()
    {
        QFETCH(QByteArray, library);
        QFETCH(qint64, firstPosition);
        FakeConsole console(keptAlive);
        console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
        QVERIFY(console.isListening());
        FakePlatform platform;
        platform.credentials->values.insert("token", "real-token");
        FakeCore::dropAgentCore();
        FakeCore::useAsAgentCore(library.toStdString());
        const auto backToRealCore = qScopeGuard([] {
            FakeCore::dropAgentCore();
            FakeCore::useAsAgentCore(DynamicLibrary::agentCoreFileName());
        });
        AgentService service(console.url(), {});
        QTRY_COMPARE(service.config().token, QStringLiteral("real-token"));
        AgentServiceProbe::setLogOffset(
            service, firstPosition); // as if the app had followed this log from its first line

        constexpr int runs = 5; // at least two lines each: the offsets cross by several lines
        for (int run = 0; run < runs; ++run) {
            QVERIFY(awaitTask(service.start()).contains("status"));
            QVERIFY(service.stop().contains("status"));
            AgentServiceProbe::pollLogs(service);
        }
        const QStringList lines = service.logs();
        QCOMPARE(lines.filter(QStringLiteral("代理已启动")).size(), runs);
        QCOMPARE(lines.filter(QStringLiteral("代理已停止")).size(), runs);
        QCOMPARE(qint64(AgentServiceProbe::logOffset(service)), firstPosition + lines.size());
        QVERIFY(qint64(AgentServiceProbe::logOffset(service)) >= firstPosition + 2 * runs);

        AgentServiceProbe::pollLogs(service); // nothing new: nothing comes again
        QCOMPARE(service.logs(), lines);
    }
};

QTEST_GUILESS_MAIN(TestAgentServiceRealCore)
#include "tst_agent_service_real_core.moc"
