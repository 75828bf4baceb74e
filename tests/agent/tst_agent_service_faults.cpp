// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The agent service when what lies under it fails: a preferences store that cannot
// keep the node identifier, an agent core that answers NULL or garbage poll after
// poll. Each failure is reported, nothing is half-changed, and the service works again
// once the fault is gone.
#include "await_task.h"
#include "captured_log.h"
#include "fake_core.h"
#include "fake_stores.h"

#include "agent/agent_service.h"
#include "platform/platform_services.h"
#include "platform/settings_preferences_store.h"
#include "platform/store_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString serverUrl = QStringLiteral("http://127.0.0.1:9");

QStringList uncaughtLines(const CapturedLog &log)
{
    QStringList lines;
    for (const CapturedLog::Line &line : log.lines) {
        if (line.category == u"vantrel.uncaught")
            lines << line.text;
    }
    return lines;
}

} // namespace

class TestAgentServiceFaults : public QObject
{
    Q_OBJECT

    FakeCore _fake;

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }
    void init() { _fake.reset(); }

    // The first start on a machine whose preferences cannot be written: the load
    // fails and says so every time, rather than running on an identifier that the
    // next start would replace with another.
    void unwritablePreferencesGiveNoPassingNodeId()
    {
        FakePlatform platform;
        QTemporaryDir home;
        // A folder that is a file: no user, not even root, can create the store in it.
        const QString folder = home.filePath(QStringLiteral("config"));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = folder + QStringLiteral("/prefs.ini");
        PlatformServices::setPreferencesStore(std::make_shared<SettingsPreferencesStore>(file));
        CapturedLog log;

        AgentService service(serverUrl, {});
        QTRY_COMPARE(uncaughtLines(log).size(), 1);
        QVERIFY2(uncaughtLines(log).first().contains(QStringLiteral("无法保存偏好设置")),
            qPrintable(uncaughtLines(log).first()));
        QCOMPARE(service.nodeId(), QString());
        // A reload in the same run fails as loudly: no identifier was kept in memory.
        QVERIFY_THROWS_EXCEPTION(StoreError, awaitTask(service.reloadConfig()));
        QCOMPARE(service.nodeId(), QString());

        // Writable again: one identifier, kept, and the next start reads the same.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        awaitTask(service.reloadConfig());
        const QString nodeId = service.nodeId();
        QCOMPARE(nodeId.size(), 36);
        awaitTask(service.reloadConfig());
        QCOMPARE(service.nodeId(), nodeId);
        PlatformServices::setPreferencesStore(std::make_shared<SettingsPreferencesStore>(file));
        AgentService nextStart(serverUrl, {});
        awaitTask(nextStart.reloadConfig());
        QCOMPARE(nextStart.nodeId(), nodeId);
    }

    // Ten minutes of polls, compressed: every poll fails, each failure is one line,
    // nothing changes, every string goes back to the library, and the first good
    // answers bring the screen its state again.
    void garbageWhilePollingIsReportedAndSurvived()
    {
        FakePlatform platform;
        AgentService service(serverUrl, AgentService::PollIntervals { 0ms, 0ms });
        awaitTask(service.reloadConfig());
        awaitTask(service.start());
        QVERIFY(service.isRunning());
        int notified = 0;
        service.addListener([&] { ++notified; });
        CapturedLog log;

        // Status answers that are no object at all (an object without `running` would
        // be a valid "stopped"), and log answers of every broken shape.
        const QByteArray secret = "garbage-4711";
        const QList<QByteArray> brokenStatus { "{\"running\":" + secret, "[\"" + secret + "\"]", "\xff\xfe" + secret,
            QByteArray(20000, '[') };
        const QList<QByteArray> brokenLogs { "{\"logs\":\"" + secret + "\",\"offset\":1}",
            "{\"logs\":[\"a\"],\"offset\":\"" + secret + "\"}", "{\"logs\":[\"a\",1]}", "{\"logs\":" + secret };
        for (qsizetype i = 0; i < brokenLogs.size(); ++i) {
            _fake.setAnswer("GetStatus", brokenStatus[i]);
            _fake.setAnswer("GetLogs", brokenLogs[i]);
            const int until = _fake.callCount("GetLogs") + 100;
            QTRY_VERIFY(_fake.callCount("GetLogs") >= until);
        }
        _fake.setNullAnswer("GetStatus");
        _fake.setNullAnswer("GetLogs");
        QTRY_VERIFY(_fake.callCount("GetStatus") >= 300 && _fake.callCount("GetLogs") >= 600);
        const int polls = _fake.callCount("GetStatus") + _fake.callCount("GetLogs");

        // A status answer of nothing but false flags would pass; these never do.
        QVERIFY(service.isRunning());
        QVERIFY(service.logs().isEmpty());
        QCOMPARE(notified, 0);
        QCOMPARE(_fake.outstandingStrings(), 0);
        QCOMPARE(_fake.badFreeCount(), 0);
        const QStringList lines = uncaughtLines(log);
        QCOMPARE(lines.size(), polls);
        for (const QString &line : lines)
            QVERIFY2(!line.contains(QString::fromLatin1(secret)), qPrintable(line));

        _fake.setAnswer("GetStatus", R"({"running":true,"connected":true})");
        _fake.setAnswer("GetLogs", R"({"logs":["已连接"],"offset":1})");
        QTRY_VERIFY(service.isConnected() && !service.logs().isEmpty());
        QVERIFY(notified >= 2);
        QVERIFY(service.stop().contains("status"));
        QCOMPARE(_fake.outstandingStrings(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAgentServiceFaults)
#include "tst_agent_service_faults.moc"
