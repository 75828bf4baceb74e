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
// Runs the agent service against fake credential and preference stores and a fake agent core, and
// checks what its loads read, keep, write and send. A FakePlatform has to exist before the service
// does, because the service's constructor already starts a load. loadedService() waits for that
// load, so most tests begin with a settled configuration; the tests of overlapping and failing
// loads build the service directly, to see it before then.
const QString serverUrl = QStringLiteral("http://127.0.0.1:9");

// The third group begins with 4 and the fourth with 8, 9, a or b, the version and variant marks of
// a random UUID. Capitals and the braces QUuid writes by default do not match.
const QRegularExpression uuidV4(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// A service over the machine `machine` whose constructor's load has completed.
std::unique_ptr<AgentService> loadedService(LocalAddresses::Source machine = LocalAddresses::systemInterfaces)
{
    auto service = std::make_unique<AgentService>(serverUrl, AgentService::PollIntervals {}, std::move(machine));
    // The spy sees only what is emitted after this line, so the helper relies on the load ending
    // in the event loop that wait() runs, not inside the constructor. A timeout only warns, and
    // the service is returned all the same.
    QSignalSpy changed(service.get(), &AgentService::changed);
    if (!changed.wait())
        qWarning("the first configuration load did not finish");
    return service;
}
}

// The fake core is shared by all the tests and not reset between them, so a test that reads its
// last configuration must first call start() itself.
class TestAgentConfig : public QObject
{
    Q_OBJECT

    FakeCore _fake;

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }

    // Follows one identifier through its life: created over an empty store, kept by a reload after
    // signing out, and found again by a second service over the same stores.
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

        // Signing out empties the token but must leave the identifier, which lives in the
        // preferences and not among the credentials.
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
    // An empty stored value counts as missing: a new identifier is made and written back over it.
    // The kept value is itself a version 4 UUID, so the pattern check holds for both rows.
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
        // Built directly, since loadedService() would wait for the first load and leave nothing to
        // overlap.
        AgentService service(serverUrl, {});
        int notified = 0;
        service.addListener([&] { ++notified; });
        awaitTask(service.reloadConfig()); // overlaps the constructor's load
        // awaitTask() waits for the reload alone, so the other load's notification may still be on
        // its way.
        QTRY_COMPARE(notified, 2);
        QCOMPARE(platform.credentials->reads, 2);
        // Both loads read the credentials and both notify, but only one may write: two writes
        // would mean that two identifiers were made and one was lost.
        QCOMPARE(platform.preferences->writes, 1);
        QCOMPARE(service.config().nodeId, platform.preferences->values.value("node_id"));
    }

    void failedLoadChangesNothing()
    {
        FakePlatform platform;
        platform.preferences->failure = QStringLiteral("偏好设置不可用");
        AgentService service(serverUrl, {});
        // Until a load has filled it, the configuration holds the server given to the constructor
        // and nothing else.
        QCOMPARE(service.config().server, serverUrl);
        QVERIFY(service.config().nodeId.isEmpty() && service.config().token.isEmpty());

        platform.preferences->failure.clear();
        platform.credentials->values.insert("token", "t0k");
        awaitTask(service.reloadConfig());
        const QString nodeId = service.config().nodeId;
        int notified = 0;
        // Added after the successful reload, so that the count concerns the failing one.
        service.addListener([&] { ++notified; });
        platform.credentials->failure = QStringLiteral("钥匙串已锁定");
        // The store's error has to reach whoever awaited the reload, while the configuration
        // loaded before stays whole, token included.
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
    // Compares byte for byte, so it also fixes the order of the keys, which is not alphabetical,
    // the absence of spaces, the escaped quote and the Chinese text left as plain UTF-8. Without
    // addresses, connect_ip is an empty array, not a missing key.
    void configJsonText()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QByteArray, text);
        // No debug value is given, yet the text must say false.
        const AgentConfig config { .server = QStringLiteral("https://控制台.example/"),
            .token = QStringLiteral("令牌\"1"),
            .nodeId = QStringLiteral("5f0c8a2e-1b3d-4c5e-8f7a-9b0c1d2e3f40"),
            .connectIp = addresses };
        QCOMPARE(QByteArray::fromStdString(config.toJson().dump()), text);
    }

    // What a load puts together is what the agent core receives, debug off.
    void loadedConfigIsSentAsLoaded()
    {
        FakePlatform platform;
        platform.credentials->values.insert("token", "t0k");
        // Stored beforehand so that the whole text can be compared; a generated identifier would
        // differ from run to run.
        platform.preferences->values.insert("node_id", "11111111-2222-4333-8444-555555555555");
        const auto service
            = loadedService([] { return LocalAddresses::Interfaces { { QHostAddress(QStringLiteral("10.1.2.3")) } }; });
        awaitTask(service->start());
        QCOMPARE(_fake.lastConfig(),
            QByteArray(
                R"({"server":"http://127.0.0.1:9","token":"t0k","node_id":"11111111-2222-4333-8444-555555555555",)"
                R"("connect_ip":["10.1.2.3"],"debug":false})"));
    }

    // Each row: the interfaces the platform names, each with its addresses.
    void localAddresses_data()
    {
        QTest::addColumn<QList<QStringList>>("interfaces");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QList<QStringList> {} << QStringList {};
        QTest::newRow("loopback and link-local only")
            << QList<QStringList> { { "127.0.0.1", "::1" }, { "169.254.3.4", "fe80::1" } } << QStringList {};
        QTest::newRow("enumeration order kept") << QList<QStringList> {
            { "192.168.1.5", "fe80::2", "10.0.0.2" }, { "127.0.0.1" }, { "172.16.0.9", "169.254.0.1", "100.64.0.1" }
        } << QStringList { "192.168.1.5", "10.0.0.2", "172.16.0.9", "100.64.0.1" };
        QTest::newRow("edges of the ranges")
            << QList<QStringList> { { "126.255.255.255", "127.0.0.0", "127.255.255.255", "128.0.0.0" },
                   { "169.253.255.255", "169.254.0.0", "169.254.255.255", "169.255.0.0" } }
            << QStringList { "126.255.255.255", "128.0.0.0", "169.253.255.255", "169.255.0.0" };
        // An IPv4 address written in its IPv6-mapped form is left out too.
        QTest::newRow("IPv6 only") << QList<QStringList> { { "2001:db8::1", "::ffff:10.0.0.1" } } << QStringList {};
    }
    void localAddresses()
    {
        QFETCH(QList<QStringList>, interfaces);
        QFETCH(QStringList, expected);
        FakePlatform platform;
        const auto service = loadedService([interfaces] {
            LocalAddresses::Interfaces table;
            for (const QStringList &addresses : interfaces) {
                QList<QHostAddress> parsed;
                for (const QString &address : addresses)
                    parsed << QHostAddress(address);
                table << parsed;
            }
            return table;
        });
        awaitTask(service->start());
        QCOMPARE(service->connectIp(), expected);
        // The line above checks the service's own list; this one checks that the core was sent the
        // same list in the same order.
        QCOMPARE(QByteArray::fromStdString(Json::parse(_fake.lastConfig().toStdString())["connect_ip"].dump()),
            QByteArray::fromStdString(service->config().toJson()["connect_ip"].dump()));
    }

    void brokenEnumerationGivesNoAddresses()
    {
        FakePlatform platform;
        // The return type is spelled out because the body only throws and would otherwise be
        // deduced as void. The exception must not escape: start() still answers with a status, and
        // the address list is empty.
        const auto service
            = loadedService([]() -> LocalAddresses::Interfaces { throw std::runtime_error("no interfaces"); });
        QVERIFY(awaitTask(service->start()).contains("status"));
        QVERIFY(service->connectIp().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAgentConfig)
#include "tst_agent_config.moc"
