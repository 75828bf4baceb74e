// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_service_probe.h"
#include "agent_service_test.h"
#include "fake_stores.h"

#include "common/json.h"

#include <QTest>

namespace {

QByteArray logsAnswer(int first, int count, qint64 offset)
{
    Json lines = Json::array();
    for (int i = first; i < first + count; ++i)
        lines.push_back("line " + std::to_string(i));
    return QByteArray::fromStdString(Json { { "logs", lines }, { "offset", offset } }.dump());
}

}

// The agent's log lines as the service keeps them: the last thousand, and the
// offset of the next poll.
class TestAgentServiceLogs : public AgentServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void logsKeepLastThousand_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("arriving");
        QTest::newRow("999 + 5") << 999 << 5;
        QTest::newRow("0 + 1500") << 0 << 1500;
        QTest::newRow("0 + 1000") << 0 << 1000;
        QTest::newRow("400 + 3") << 400 << 3;
    }
    void logsKeepLastThousand()
    {
        QFETCH(int, kept);
        QFETCH(int, arriving);
        FakePlatform platform;
        CountedService subject;
        AgentService &service = *subject.service;
        // With nothing kept beforehand, the poll below is the service's first and must ask from
        // offset 0.
        if (kept > 0) {
            _fake.setAnswer("GetLogs", logsAnswer(0, kept, kept));
            AgentServiceProbe::pollLogs(service);
        }
        _fake.setAnswer("GetLogs", logsAnswer(kept, arriving, 5000));
        AgentServiceProbe::pollLogs(service);
        const int total = kept + arriving;
        const int expected = qMin(total, 1000);
        QCOMPARE(service.logs().size(), qsizetype(expected));
        QCOMPARE(service.logs().first(), QStringLiteral("line %1").arg(total - expected));
        QCOMPARE(service.logs().last(), QStringLiteral("line %1").arg(total - 1));
        QCOMPARE(AgentServiceProbe::logOffset(service), qint64(5000));
        // The last request went out with the offset of the answer before it, not with the 5000 it
        // brought back.
        QCOMPARE(_fake.lastLogsOffset(), kept);
    }

    void emptyLogAnswerKeepsOffsetForNextPoll()
    {
        FakePlatform platform;
        CountedService subject;
        AgentService &service = *subject.service;
        _fake.setAnswer("GetLogs", R"({"logs":["a","b"],"offset":5})");
        AgentServiceProbe::pollLogs(service);
        _fake.setAnswer("GetLogs", R"({"logs":[],"offset":9})");
        AgentServiceProbe::pollLogs(service);
        // The offset 9 could only show in a request made after the empty answer, hence a second
        // poll.
        AgentServiceProbe::pollLogs(service);
        QCOMPARE(_fake.lastLogsOffset(), 5);
        // Without an offset in the answer the line is still added, and the offset stays 5.
        _fake.setAnswer("GetLogs", R"({"logs":["c"]})");
        AgentServiceProbe::pollLogs(service);
        QCOMPARE(AgentServiceProbe::logOffset(service), qint64(5));
        QCOMPARE(service.logs(), QStringList({ "a", "b", "c" }));
    }
};

QTEST_GUILESS_MAIN(TestAgentServiceLogs)
#include "tst_agent_service_logs.moc"
