// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_service_probe.h"
#include "agent_service_test.h"
#include "captured_lines.h"
#include "fake_stores.h"

#include "agent/agent_core_error.h"

#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

// Makes the next bridge request open another library, until the guard goes.
auto useAgentCore(const std::string &fileName)
{
    FakeCore::dropAgentCore();
    FakeCore::useAsAgentCore(fileName);
    return qScopeGuard([] {
        FakeCore::dropAgentCore();
        FakeCore::useAsAgentCore();
    });
}

}

// The agent service when a start, a stop, the agent core or the first load fails:
// nobody is notified, the failure is reported once, and a start still sends the
// configuration as it is now.
class TestAgentServiceFailures : public AgentServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void failingStartOrStopNotifiesNobody_data()
    {
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("start NULL") << QByteArray("StartAgent") << true << QByteArray();
        QTest::newRow("start not an object") << QByteArray("StartAgent") << false << QByteArray(R"(["status"])");
        QTest::newRow("start not JSON") << QByteArray("StartAgent") << false << QByteArray("{status");
        QTest::newRow("stop NULL") << QByteArray("StopAgent") << true << QByteArray();
        QTest::newRow("stop not an object") << QByteArray("StopAgent") << false << QByteArray(R"("stopped")");
    }
    void failingStartOrStopNotifiesNobody()
    {
        QFETCH(QByteArray, function);
        QFETCH(bool, isNull);
        QFETCH(QByteArray, answer);
        FakePlatform platform;
        CountedService subject;
        AgentService &service = *subject.service;
        const bool stopping = function == "StopAgent";
        if (stopping)
            subject.startRunning();
        subject.take();
        if (isNull)
            _fake.setNullAnswer(function.constData());
        else
            _fake.setAnswer(function.constData(), answer);

        bool failed = false;
        try {
            if (stopping)
                service.stop();
            else
                awaitTask(service.start());
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(subject.take(), 0);
        QCOMPARE(service.isRunning(), stopping);
        QCOMPARE(AgentServiceProbe::statusTimer(service) != nullptr, stopping);
    }

    void constructorFailsWithoutAgentCore()
    {
        FakePlatform platform;
        const auto backToFake = useAgentCore(FakeCore::withoutFreeFileName());
        QVERIFY_THROWS_EXCEPTION(AgentCoreLoadError, AgentService(serverUrl, {}));
    }

    // Nobody waits for the constructor's load: a failure, before its first wait or
    // after one, reaches the uncaught-error reporter, exactly once.
    void failingLoadIsReportedOnce_data()
    {
        QTest::addColumn<bool>("preferencesFail");
        QTest::addColumn<QString>("error");
        QTest::newRow("preferences store") << true << QStringLiteral("偏好设置不可用");
        QTest::newRow("credential store") << false << QStringLiteral("钥匙串已锁定");
    }
    void failingLoadIsReportedOnce()
    {
        QFETCH(bool, preferencesFail);
        QFETCH(QString, error);
        FakePlatform platform;
        (preferencesFail ? platform.preferences->failure : platform.credentials->failure) = error;
        auto output = std::make_unique<CapturedLines>();
        const auto reported = [&] { return output->containing(QStringLiteral("_loadConfig")); };
        {
            AgentService service(serverUrl, {});
            QTRY_VERIFY(!reported().isEmpty());
            QCoreApplication::processEvents();
        }
        const QStringList lines = reported();
        // Released before the checks, so that a failure is printed.
        output.reset();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(error), qPrintable(lines.first()));
    }

    void startSendsRefreshedConfigEvenWhenRefused()
    {
        FakePlatform platform;
        platform.preferences->failure = QStringLiteral("偏好设置不可用"); // the first load leaves no addresses
        AgentService service(
            serverUrl, {}, [] { return LocalAddresses::Interfaces { { QHostAddress(QStringLiteral("10.0.0.7")) } }; });
        QVERIFY(service.connectIp().isEmpty());
        _fake.setAnswer("StartAgent", R"({"error":"令牌无效"})");
        awaitTask(service.start());
        QCOMPARE(service.connectIp(), QStringList { "10.0.0.7" });
        QCOMPARE(_fake.lastConfig(), QByteArray::fromStdString(service.config().toJson().dump()));
    }
};

QTEST_GUILESS_MAIN(TestAgentServiceFailures)
#include "tst_agent_service_failures.moc"
