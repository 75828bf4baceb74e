// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "fake_stores.h"
#include "heartbeat_fixture.h"

#include "agent/agent_core_ffi.h"
#include "agent/agent_service.h"

#include <QTest>

class TestAgentServiceRealCore : public QObject
{
    Q_OBJECT

private slots:
    // The real agent core against a loopback console: started, polled until the
    // first heartbeat (sent at once) is answered, then stopped.
    void realAgentCoreConnectsAndStops()
    {
        HeartbeatFixture console;
        QVERIFY(console.isListening());
        FakePlatform platform;
        platform.credentials->values.insert("token", "real-token");
        AgentService service(QString::fromUtf8(console.url()), {});
        QTRY_COMPARE(service.config().token, QStringLiteral("real-token"));

        const Json started = awaitTask(service.start());
        QVERIFY2(started.contains("status"), started.dump().c_str());
        QVERIFY(service.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT((service._pollStatus(), service.isConnected()), 10000);
        QCOMPARE(console.lastRequest()->authorization, QByteArray("Bearer real-token"));
        service._pollLogs();
        QVERIFY(!service.logs().isEmpty());

        const Json stopped = service.stop();
        QVERIFY2(stopped.contains("status"), stopped.dump().c_str());
        QVERIFY(!service.isRunning() && !service.isConnected() && !service._statusTimer);
        service._pollStatus();
        QVERIFY(!service.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestAgentServiceRealCore)
#include "tst_agent_service_real_core.moc"
