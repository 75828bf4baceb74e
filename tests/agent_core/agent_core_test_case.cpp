// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_core_test_case.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

// Frames each test on the loaded agent core and reads its log by offset. Setup requires the
// library to be loaded, and cleanup stops the agent and checks that it left no bad answers and is
// not running. nextLogOffset() gives the position from which logsFrom() and retryDelaysFrom() can
// later read on.
void AgentCoreTestCase::initTestCase()
{
    QVERIFY2(agent.isLoaded(), qPrintable(agent.loadError()));
    // The tests talk to loopback only; a proxy from the environment must not intervene.
    for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        qunsetenv(name);
}

void AgentCoreTestCase::cleanup()
{
    agent.stop();
    QCOMPARE(agent.badAnswers(), 0);
    QVERIFY(!running());
}

QStringList AgentCoreTestCase::logsFrom(qint64 offset, qint64* next)
{
    QStringList lines;
    // Each page's offset asks for the next page, until one comes back empty; that last page's
    // offset is what `next` receives.
    for (;;) {
        const QJsonObject page = agent.logs(static_cast<qint32>(offset));
        const QJsonArray batch = page.value("logs").toArray();
        offset = page.value("offset").toInteger(-1);
        for (const QJsonValue& line : batch)
            lines << line.toString();
        if (batch.isEmpty())
            break;
    }
    if (next)
        *next = offset;
    return lines;
}

qint64 AgentCoreTestCase::nextLogOffset()
{
    qint64 next = -1;
    logsFrom(-1, &next);
    return next;
}

// Delays stay text, in log order: "连接失败，1.5 秒后重试" yields "1.5".
QStringList AgentCoreTestCase::retryDelaysFrom(qint64 offset)
{
    static const QRegularExpression retry(QStringLiteral("连接失败，([0-9.]+) 秒后重试"));
    QStringList delays;
    for (const QString& line : logsFrom(offset)) {
        if (const auto match = retry.match(line); match.hasMatch())
            delays << match.captured(1);
    }
    return delays;
}
