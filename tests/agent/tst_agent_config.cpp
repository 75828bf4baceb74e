// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "fake_core.h"
#include "fake_stores.h"

#include "agent/agent_config.h"
#include "agent/agent_core_ffi.h"
#include "agent/agent_service.h"
#include "console/api_service.h"
#include "platform/store_error.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The configuration's cycle: the loads that fill it, the node identifier kept across
// them, the local addresses and the JSON text the agent core receives.
namespace {
const QString serverUrl = QStringLiteral("http://127.0.0.1:9");

const QRegularExpression uuidV4(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// A service whose constructor's load has completed.
std::unique_ptr<AgentService> loadedService()
{
    auto service = std::make_unique<AgentService>(serverUrl, AgentService::PollIntervals {});
    QSignalSpy changed(service.get(), &AgentService::changed);
    if (!changed.wait())
        qWarning("the first configuration load did not finish");
    return service;
}
}

class TestAgentConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AgentCoreFFI::setLibraryFileNameForTesting(FakeCore::fileName()); }

    void nodeIdIsCreatedOnceAndKept()
    {
        FakePlatform platform;
        platform.credentials->values.insert("token", "t0k");
        const auto loaded = loadedService();
        AgentService &service = *loaded;
        const QString nodeId = service.config().nodeId;
        QVERIFY2(uuidV4.match(nodeId).hasMatch(), qPrintable(nodeId));
        QCOMPARE(platform.preferences->values.value("node_id"), nodeId);
        QCOMPARE(service.config().token, QStringLiteral("t0k"));
        QCOMPARE(service.config().server, serverUrl);

        awaitTask(ApiService().clearAuth()); // signed out
        awaitTask(service.reloadConfig());
        QCOMPARE(service.config().nodeId, nodeId);
        QCOMPARE(service.config().token, QString());
        QCOMPARE(loadedService()->nodeId(), nodeId); // a later run
    }

    void storedNodeId_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept") << QStringLiteral("11111111-2222-4333-8444-555555555555") << true;
        QTest::newRow("empty replaced") << QString() << false;
    }
    void storedNodeId()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        FakePlatform platform;
        platform.preferences->values.insert("node_id", stored);
        const QString nodeId = loadedService()->config().nodeId;
        QCOMPARE(nodeId == stored, kept);
        QVERIFY(uuidV4.match(nodeId).hasMatch());
        QCOMPARE(platform.preferences->values.value("node_id"), nodeId);
    }

    void overlappingLoadsMakeOneNodeId()
    {
        FakePlatform platform;
        AgentService service(serverUrl, {});
        int notified = 0;
        service.addListener([&] { ++notified; });
        awaitTask(service.reloadConfig()); // overlaps the constructor's load
        QTRY_COMPARE(notified, 2);
        QCOMPARE(platform.credentials->reads, 2);
        QCOMPARE(service.config().nodeId, platform.preferences->values.value("node_id"));
    }

    void failedLoadChangesNothing()
    {
        FakePlatform platform;
        platform.preferences->failure = QStringLiteral("偏好设置不可用");
        AgentService service(serverUrl, {});
        QCOMPARE(service.config().server, serverUrl);
        QVERIFY(service.config().nodeId.isEmpty() && service.config().token.isEmpty());

        platform.preferences->failure.clear();
        platform.credentials->values.insert("token", "t0k");
        awaitTask(service.reloadConfig());
        const QString nodeId = service.config().nodeId;
        int notified = 0;
        service.addListener([&] { ++notified; });
        platform.credentials->failure = QStringLiteral("钥匙串已锁定");
        QCOMPARE(taskError<StoreError>(service.reloadConfig()), QStringLiteral("钥匙串已锁定"));
        QCOMPARE(notified, 0);
        QCOMPARE(service.config().nodeId, nodeId);
        QCOMPARE(service.config().token, QStringLiteral("t0k"));
    }

    void configJsonText_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("addresses") << QStringList { "192.168.1.5", "10.0.0.2" }
                                   << QByteArray(R"({"server":"https://控制台.example/","token":"令牌\"1","node_id":)"
                                                 R"("5f0c8a2e-1b3d-4c5e-8f7a-9b0c1d2e3f40","connect_ip":)"
                                                 R"(["192.168.1.5","10.0.0.2"],"debug":false})");
        QTest::newRow("none") << QStringList {}
                              << QByteArray(R"({"server":"https://控制台.example/","token":"令牌\"1","node_id":)"
                                            R"("5f0c8a2e-1b3d-4c5e-8f7a-9b0c1d2e3f40","connect_ip":[],"debug":false})");
    }
    void configJsonText()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QByteArray, text);
        const AgentConfig config { .server = QStringLiteral("https://控制台.example/"),
            .token = QStringLiteral("令牌\"1"),
            .nodeId = QStringLiteral("5f0c8a2e-1b3d-4c5e-8f7a-9b0c1d2e3f40"),
            .connectIp = addresses };
        QCOMPARE(QByteArray::fromStdString(config.toJson().dump()), text);
    }

    void localAddressesAreIpv4WithoutLoopbackOrLinkLocal()
    {
        for (const QString &text : AgentService::_getLocalIPs()) {
            const QHostAddress address(text);
            QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
            QCOMPARE(address.toString(), text);
            QVERIFY(!address.isLoopback());
            QVERIFY(!address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16));
        }
    }
};

QTEST_GUILESS_MAIN(TestAgentConfig)
#include "tst_agent_config.moc"
