// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_core_test_case.h"
#include "agent_core_test_config.h"
#include "console_paths.h"
#include "fake_console.h"

#include <QJsonArray>
#include <QTest>

#include <limits>

namespace {
// The first two are compared for equality in logRingIsBounded, so a core with another bound or
// page size fails there. The third is an upper limit only, counted in UTF-8 bytes rather than
// characters.
constexpr qint64 kLogCapacity = 2000;
constexpr qint64 kLogPage = 500;
constexpr qsizetype kMaxLineBytes = 1024;
} // namespace

// The agent core's log: paging by offset, its bound, and what never enters it.
class TestAgentCoreLogs : public AgentCoreTestCase {
    Q_OBJECT

private slots:
    void logsResumeFromOffset();
    void logOffsetsOutsideRange();
    void serverLoggedWithoutUserInfo_data();
    void serverLoggedWithoutUserInfo();
    void longLinesAreCut();
    void logRingIsBounded();
    void tokenNeverLogged();
};

void TestAgentCoreLogs::logsResumeFromOffset()
{
    const QByteArray config = toJson(configFor(loopbackUrl(refusingPort())));
    // The log outlives a run, so the position is taken before the start; otherwise lines left by
    // an earlier test could lead the first page.
    const qint64 first = nextLogOffset();
    QCOMPARE(agent.start(config).value("status").toString(), "started");
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    const QJsonObject firstPage = agent.logs(static_cast<qint32>(first));
    const qint64 afterFirst = firstPage.value("offset").toInteger();
    const QJsonArray firstLines = firstPage.value("logs").toArray();
    QVERIFY(firstLines.size() >= 2);
    // An offset counts lines: from 10, a page of 3 lines answers 13, which is where the next read
    // begins.
    QCOMPARE(afterFirst, first + firstLines.size());
    QVERIFY(firstLines.first().toString().contains("代理已启动"));
    QVERIFY(firstLines.last().toString().contains("代理已停止"));

    QCOMPARE(agent.start(config).value("status").toString(), "started");
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    // Only the lines of the second run come back: the log is kept across runs.
    const QJsonObject secondPage = agent.logs(static_cast<qint32>(afterFirst));
    const qint64 afterSecond = secondPage.value("offset").toInteger();
    const QJsonArray secondLines = secondPage.value("logs").toArray();
    QVERIFY(secondLines.size() >= 2);
    QCOMPARE(afterSecond, afterFirst + secondLines.size());
    QVERIFY(secondLines.first().toString().contains("代理已启动"));
    QVERIFY(secondLines.last().toString().contains("代理已停止"));

    const QJsonObject nothingNew = agent.logs(static_cast<qint32>(afterSecond));
    QVERIFY(nothingNew.value("logs").toArray().isEmpty());
    QCOMPARE(nothingNew.value("offset").toInteger(), afterSecond);
}

void TestAgentCoreLogs::logOffsetsOutsideRange()
{
    QCOMPARE(agent.start(toJson(configFor(loopbackUrl(refusingPort())))).value("status").toString(), "started");
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    // An offset is the low 32 bits of the position nearest the log's own: a small
    // negative one lies before the oldest kept line, so it reads from the oldest.
    const QJsonObject fromOldest = agent.logs(0);
    QVERIFY(!fromOldest.value("logs").toArray().isEmpty());
    QCOMPARE(agent.logs(-1), fromOldest);
    QCOMPARE(agent.logs(-100'000), fromOldest);

    // Ahead of the next line, up to 2^31 of them (INT32_MIN stands for 2^31): nothing yet.
    const qint64 next = nextLogOffset();
    // The first value is the empty place right after the last line. With next at 40, INT32_MIN
    // read as 2^31 lies 2^31 - 40 ahead, still in the half of the range that counts as ahead.
    for (const qint64 beyond : { next, next + 1, next + 1000, qint64(std::numeric_limits<qint32>::max()),
             qint64(std::numeric_limits<qint32>::min()) }) {
        const QJsonObject page = agent.logs(static_cast<qint32>(beyond));
        QVERIFY2(page.value("logs").toArray().isEmpty(), qPrintable(QString::number(beyond)));
        // The answer carries the log's own end, not the offset asked for, so a reader that was too
        // far ahead picks up at the next line.
        QCOMPARE(page.value("offset").toInteger(), next);
    }
}

void TestAgentCoreLogs::serverLoggedWithoutUserInfo_data()
{
    QTest::addColumn<QByteArray>("userInfo");
    QTest::newRow("user and password") << QByteArray("agent:s3cret-pw@");
    // The user info ends at the last @. Cutting at the first would leave "pw@" before the host,
    // which the search for secrets below would miss but the comparison with the whole server text
    // catches.
    QTest::newRow("password holding @") << QByteArray("agent:s3cret@pw@");
    QTest::newRow("user only") << QByteArray("s3cret-user@");
}

void TestAgentCoreLogs::serverLoggedWithoutUserInfo()
{
    QFETCH(QByteArray, userInfo);
    const QByteArray server = loopbackUrl(refusingPort());
    QByteArray withUserInfo = server;
    withUserInfo.insert(int(qstrlen("http://")), userInfo);
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(configFor(withUserInfo + "/console"))).value("status").toString(), "started");
    // Waiting for the failure puts its line among those searched below, besides the lines of the
    // start and the stop.
    QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(before), "连接失败"), kWaitMs);
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    const QStringList lines = logsFrom(before);
    // The closing bracket pins the end of the URL and the leading word its start, so nothing may
    // stand between the scheme and the host.
    QVERIFY(anyContains(lines, QString::fromUtf8("服务器 " + server + "/console）")));
    for (const QString& line : lines)
        QVERIFY2(!line.contains("s3cret"), qPrintable(line));
}

void TestAgentCoreLogs::longLinesAreCut()
{
    // 60 000 bytes of three-byte characters, within the configuration's 64 KiB.
    QJsonObject config = configFor(loopbackUrl(refusingPort()));
    config.insert("node_id", QString(20'000, QChar(0x8282)));
    const qint64 before = nextLogOffset();
    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    const QStringList lines = logsFrom(before);
    QVERIFY(anyContains(lines, "代理已启动"));
    for (const QString& line : lines) {
        QVERIFY2(line.toUtf8().size() <= kMaxLineBytes, qPrintable(QString::number(line.toUtf8().size())));
        QVERIFY(!line.contains(QChar::ReplacementCharacter)); // cut between characters, never inside one
    }
    // The mark takes three bytes in UTF-8 and counts towards the limit checked above, so the text
    // before it has to be cut that much shorter.
    QVERIFY(lines.first().endsWith(QStringLiteral("…")));
}

void TestAgentCoreLogs::logRingIsBounded()
{
    QJsonObject config = configFor(loopbackUrl(refusingPort()));
    // With a refusing port and 1 ms between tries, failed attempts fill the log quickly enough to
    // overrun it within the test.
    config.insert("retry_initial_ms", 1);
    config.insert("retry_max_ms", 1);
    const qint64 before = nextLogOffset();
    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
    // The extra 100 lines make sure that this run alone has pushed older lines out, however few
    // the log held before.
    QTRY_VERIFY_WITH_TIMEOUT(nextLogOffset() >= before + kLogCapacity + 100, 60'000);
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    // Read after the stop, so that the log stands still while the pages are walked.
    const qint64 next = nextLogOffset();
    qint64 offset = 0;
    qint64 kept = 0;
    for (int page = 0;; ++page) {
        const QJsonObject answer = agent.logs(static_cast<qint32>(offset));
        const qint64 lines = answer.value("logs").toArray().size();
        QVERIFY(lines <= kLogPage);
        if (page == 0) {
            // Reading from zero starts at the oldest kept line.
            QCOMPARE(lines, kLogPage);
            // With next at 2150 the oldest kept line is 150; the first page holds 150 to 649 and
            // answers 650.
            QCOMPARE(answer.value("offset").toInteger(), next - kLogCapacity + kLogPage);
        }
        offset = answer.value("offset").toInteger();
        kept += lines;
        // An empty page is the only sign of the end. A short page would not end the walk, and its
        // lines still count towards the total.
        if (lines == 0)
            break;
    }
    QCOMPARE(kept, kLogCapacity);
    QCOMPARE(offset, next);
}

void TestAgentCoreLogs::tokenNeverLogged()
{
    FakeConsole console(keptAlive);
    console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
    QVERIFY(console.isListening());
    QJsonObject config = configFor(console.url().toUtf8());
    config.insert("debug", true);
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");
    QTRY_VERIFY_WITH_TIMEOUT(console.requestsTo(heartbeatPath).size() >= 3, kWaitMs);
    console.script(heartbeatPath, ScriptedAnswer::json(401, "{}"));
    QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(before), "HTTP 401"), kWaitMs);
    // Taken before the console goes away, so only a connection failure logged after the refusal
    // ends the wait below.
    const qint64 refused = nextLogOffset();
    console.shutDown();
    QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(refused), "连接失败"), kWaitMs);
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    const QStringList lines = logsFrom(before);
    // Debug mode logs every accepted heartbeat: the most talkative path was taken.
    QVERIFY(anyContains(lines, "心跳成功"));
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(kToken), qPrintable(line));
        // The scheme word is searched for as well: a line that quoted the header with its token
        // masked would still fail.
        QVERIFY2(!line.contains("Bearer"), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestAgentCoreLogs)
#include "tst_agent_core_logs.moc"
