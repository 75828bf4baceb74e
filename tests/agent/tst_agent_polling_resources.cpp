// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// Far more than an hour of polling against the fake agent core, compressed: a million
// polls, every string the library hands out given back, the log list never above its
// bound, and the process's memory no larger at the end than after the first rounds.
#include "agent_service_probe.h"
#include "await_task.h"
#include "fake_core.h"
#include "fake_stores.h"

#include "agent/agent_service.h"

#include <QFile>
#include <QTest>

#include <unistd.h>

namespace {

// Sanitizers make each poll many times slower, and their quarantine holds freed
// memory on purpose: there the count is smaller and the strings are what is counted.
#ifdef VANTREL_SANITIZED_BUILD
constexpr int rounds = 50'000;
#else
constexpr int rounds = 500'000;
#endif

// Resident memory in KiB, from the kernel's own count.
qint64 residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE) / 1024;
}

QByteArray logsAnswer(qint64 offset)
{
    return R"({"logs":["第)" + QByteArray::number(offset) + R"(行","心跳成功","已连接"],"offset":)"
        + QByteArray::number(offset + 3) + '}';
}

} // namespace

class TestAgentPollingResources : public QObject
{
    Q_OBJECT

    FakeCore _fake;

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }

    void millionPollsLeaveNothingBehind()
    {
        FakePlatform platform;
        AgentService service(QStringLiteral("http://127.0.0.1:9"), {});
        awaitTask(service.reloadConfig());
        awaitTask(service.start());
        const int callsBefore = _fake.callCount("GetStatus") + _fake.callCount("GetLogs");
        const int freesBefore = _fake.freeCount();

        qint64 warmedUp = 0;
        qsizetype longest = 0;
        for (int round = 0; round < rounds; ++round) {
            // The connection flaps now and then, as a real one does.
            _fake.setAnswer("GetStatus",
                round % 1000 < 500 ? R"({"running":true,"connected":true})" : R"({"running":true,"connected":false})");
            _fake.setAnswer("GetLogs", logsAnswer(qint64(round) * 3));
            AgentServiceProbe::pollStatus(service);
            AgentServiceProbe::pollLogs(service);
            longest = qMax(longest, service.logs().size());
            if (round == rounds / 10)
                warmedUp = residentKiB();
        }
        const qint64 atEnd = residentKiB();
        qInfo("%d polls: resident %lld KiB after the first tenth, %lld KiB at the end", 2 * rounds, warmedUp, atEnd);

        QCOMPARE(_fake.outstandingStrings(), 0);
        QCOMPARE(_fake.badFreeCount(), 0);
        QCOMPARE(
            _fake.freeCount() - freesBefore, _fake.callCount("GetStatus") + _fake.callCount("GetLogs") - callsBefore);
        QCOMPARE(longest, AgentService::maxLogLines);
        QCOMPARE(service.logs().last(), QStringLiteral("已连接"));
        QCOMPARE(AgentServiceProbe::logOffset(service), std::int64_t(rounds) * 3);
#ifndef VANTREL_SANITIZED_BUILD
        // Nothing grows with the number of polls: a leak of even a few bytes a poll
        // would show as megabytes here.
        QVERIFY2(atEnd - warmedUp < 2048, qPrintable(QString::number(atEnd - warmedUp)));
#endif
    }
};

QTEST_GUILESS_MAIN(TestAgentPollingResources)
#include "tst_agent_polling_resources.moc"
