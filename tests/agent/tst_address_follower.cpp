// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "fake_core.h"
#include "fake_stores.h"

#include "agent/address_follower.h"
#include "agent/agent_service.h"
#include "common/json.h"
#include "common/uncaught_error.h"
#include "platform/network_changes.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using std::chrono::steady_clock;

namespace {
const QString serverUrl = QStringLiteral("https://console.vantrel.example");
const QString office = QStringLiteral("10.0.0.2");
const QString cafe = QStringLiteral("192.168.1.5");
const QString vpn = QStringLiteral("172.16.0.9");
}

// The agent service over the scriptable agent core, a network that changes when the
// test says so, and a clock that moves when the test moves it; the follower's
// timers are fired by hand, except where their wiring is what is tested.
class TestAddressFollower : public QObject
{
    Q_OBJECT

    FakeCore _fake;
    std::unique_ptr<FakePlatform> _platform;
    std::unique_ptr<AgentService> _service;
    NetworkChanges _changes;
    std::unique_ptr<AddressFollower> _follower;
    QStringList _machine;
    int _reads = 0;
    steady_clock::time_point _now = steady_clock::time_point() + 1h;

    void makeFollower(AddressFollower::Timing timing = AddressFollower::Timing())
    {
        _follower = std::make_unique<AddressFollower>(*_service, _changes, timing, [this] { return _now; });
    }
    // The machine now has these addresses, and the system says its network changed.
    void networkBecomes(const QStringList &addresses)
    {
        _machine = addresses;
        Q_EMIT _changes.changed();
    }
    QTimer *refreshTimer() const { return _follower->findChild<QTimer *>(QStringLiteral("addressRefresh")); }
    QTimer *restartTimer() const { return _follower->findChild<QTimer *>(QStringLiteral("agentRestart")); }
    // The timer's wait is over now: what it runs then, runs.
    static void fire(QTimer *timer)
    {
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout");
    }
    void start()
    {
        const Json answer = awaitTask(_service->start());
        QVERIFY(answer.contains("status"));
    }
    QStringList startedWithOnTheCore() const
    {
        const Json config = Json::parse(_fake.lastConfig().toStdString());
        QStringList addresses;
        for (const auto &address : config.at("connect_ip"))
            addresses << QString::fromStdString(address.get<std::string>());
        return addresses;
    }

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }
    void init()
    {
        _fake.reset();
        _platform = std::make_unique<FakePlatform>();
        _platform->credentials->values.insert(QStringLiteral("token"), QStringLiteral("agent-token"));
        _reads = 0;
        _machine = { office };
        _service = std::make_unique<AgentService>(serverUrl, AgentService::PollIntervals { 1h, 1h }, [this] {
            ++_reads;
            LocalAddresses::Interfaces interfaces;
            for (const QString &address : _machine)
                interfaces.append({ QHostAddress(address) });
            return interfaces;
        });
        QSignalSpy loaded(_service.get(), &AgentService::configLoadEnded);
        QVERIFY(loaded.wait());
    }
    void cleanup()
    {
        _follower.reset();
        _service->dispose();
        _service.reset();
        _platform.reset();
    }

    // The addresses shown follow every change; the agent is restarted only when the
    // set it runs with is no longer the machine's, and never against the user.
    void followsTheNetwork_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("address added") << QStringList { office } << QStringList { office, vpn } << "running" << true;
        QTest::newRow("address removed") << QStringList { office, vpn } << QStringList { vpn } << "running" << true;
        QTest::newRow("office to cafe") << QStringList { office } << QStringList { cafe } << "running" << true;
        QTest::newRow("no address left") << QStringList { office } << QStringList {} << "running" << true;
        QTest::newRow("same set, other order")
            << QStringList { vpn, office } << QStringList { office, vpn } << "running" << false;
        QTest::newRow("nothing changed") << QStringList { office } << QStringList { office } << "running" << false;
        QTest::newRow("stopped by the user") << QStringList { office } << QStringList { cafe } << "stopped" << false;
        QTest::newRow("signing out") << QStringList { office } << QStringList { cafe } << "signing out" << false;
    }
    void followsTheNetwork()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, situation);
        QFETCH(bool, restarts);
        _machine = before;
        start();
        if (situation == QLatin1String("stopped"))
            QVERIFY(_service->stop().contains("status"));
        if (situation == QLatin1String("signing out"))
            _service->beginSignOut();
        makeFollower();
        QSignalSpy notified(_service.get(), &AgentService::changed);

        networkBecomes(after);
        QCOMPARE(_service->connectIp(), after);
        QCOMPARE(notified.isEmpty(), after == before);
        QCOMPARE(_fake.callCount("StopAgent"), situation == QLatin1String("stopped") ? 1 : int(restarts));
        QCOMPARE(_fake.callCount("StartAgent"), restarts ? 2 : 1);
        QCOMPARE(startedWithOnTheCore(), restarts ? after : before);
        QCOMPARE(_service->isRunning(), situation != QLatin1String("stopped"));
        if (restarts)
            QCOMPARE(_service->logs().constLast(),
                QStringLiteral("本机地址已变化（%1 → %2），正在用新地址重新启动代理")
                    .arg(before.join(QStringLiteral(", ")),
                        after.isEmpty() ? QStringLiteral("无") : after.join(QStringLiteral(", "))));
        // Nothing waits to happen later either.
        QVERIFY(!restartTimer()->isActive());
    }

    // Ten changes in one second: read once at the first and once after the burst,
    // never more often than the settle time.
    void burstIsReadTwice()
    {
        start();
        makeFollower();
        const int readsBefore = _reads;
        for (int change = 0; change < 10; ++change) {
            networkBecomes({ office, QStringLiteral("192.168.1.%1").arg(10 + change) });
            _now += 100ms;
        }
        // The first change's read, and the restart's for it.
        QCOMPARE(_reads - readsBefore, 2);
        QCOMPARE(_service->connectIp(), (QStringList { office, QStringLiteral("192.168.1.10") }));
        QVERIFY(refreshTimer()->isActive());
        QVERIFY(refreshTimer()->interval() <= 1000);

        fire(refreshTimer());
        QCOMPARE(_reads - readsBefore, 3);
        QCOMPARE(_service->connectIp(), (QStringList { office, QStringLiteral("192.168.1.19") }));
        // One restart for the first change; the last set waits for the restart gap.
        QCOMPARE(_fake.callCount("StartAgent"), 2);
        QVERIFY(restartTimer()->isActive());
    }

    // A second move within 10 s of a restart waits for the rest of the 10 s, then
    // restarts once, unless the user stopped the agent meanwhile.
    void restartsAtMostOnceInTenSeconds_data()
    {
        QTest::addColumn<bool>("userStops");
        QTest::newRow("still running") << false;
        QTest::newRow("stopped meanwhile") << true;
    }
    void restartsAtMostOnceInTenSeconds()
    {
        QFETCH(bool, userStops);
        start();
        makeFollower();
        networkBecomes({ cafe });
        QCOMPARE(_fake.callCount("StartAgent"), 2);

        _now += 3s;
        networkBecomes({ vpn });
        QCOMPARE(_fake.callCount("StartAgent"), 2);
        QVERIFY(restartTimer()->isActive());
        QCOMPARE(restartTimer()->interval(), 7000);

        if (userStops)
            QVERIFY(_service->stop().contains("status"));
        _now += 7s;
        fire(restartTimer());
        QCOMPARE(_fake.callCount("StartAgent"), userStops ? 2 : 3);
        QCOMPARE(startedWithOnTheCore(), userStops ? QStringList { cafe } : QStringList { vpn });
    }

    // A configuration load runs (right after a sign-in): the restart waits for it.
    void noRestartWhileALoadRuns()
    {
        start();
        makeFollower();
        _platform->credentials->hold();
        runDetached("reload", _service->reloadConfig());
        QVERIFY(_service->isLoading());
        networkBecomes({ cafe });
        QCOMPARE(_fake.callCount("StartAgent"), 1);
        QVERIFY(restartTimer()->isActive());

        _platform->credentials->release();
        QTRY_VERIFY(!_service->isLoading());
        fire(restartTimer());
        QCOMPARE(_fake.callCount("StartAgent"), 2);
        QCOMPARE(startedWithOnTheCore(), QStringList { cafe });
    }

    // A restart that fails says why, as the start button would, and leaves the
    // agent stopped rather than pretending it runs.
    void failedRestartSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("stopAnswer");
        QTest::addColumn<QByteArray>("startAnswer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("running");
        QTest::newRow("start refused") << QByteArray(R"({"status":"stopped"})")
                                       << QByteArray(R"({"error":"端口被占用"})") << QStringLiteral("端口被占用")
                                       << false;
        QTest::newRow("stop refused") << QByteArray(R"({"error":"代理正忙"})") << QByteArray(R"({"status":"started"})")
                                      << QStringLiteral("代理正忙") << true;
        QTest::newRow("stop refused silently")
            << QByteArray(R"({})") << QByteArray(R"({"status":"started"})") << QStringLiteral("无法停止代理") << true;
    }
    void failedRestartSaysWhy()
    {
        QFETCH(QByteArray, stopAnswer);
        QFETCH(QByteArray, startAnswer);
        QFETCH(QString, error);
        QFETCH(bool, running);
        start();
        makeFollower();
        _fake.setAnswer("StopAgent", stopAnswer);
        _fake.setAnswer("StartAgent", startAnswer);
        QSignalSpy failed(_service.get(), &AgentService::restartFailed);
        networkBecomes({ cafe });
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.constFirst().constFirst().toString(), error);
        QCOMPARE(_service->isRunning(), running);
    }

    // The wiring itself: the system's announcement reaches the follower, and the
    // trailing read of a burst really comes when its timer runs out.
    void realTimersCarryTheChange()
    {
        start();
        makeFollower({ .settle = 20ms, .restartGap = 10s });
        networkBecomes({ cafe });
        QCOMPARE(_service->connectIp(), QStringList { cafe });
        networkBecomes({ vpn });
        QCOMPARE(_service->connectIp(), QStringList { cafe });
        QTRY_COMPARE(_service->connectIp(), QStringList { vpn });
    }
};

QTEST_GUILESS_MAIN(TestAddressFollower)
#include "tst_address_follower.moc"
