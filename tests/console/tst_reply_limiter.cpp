// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console_calls.h"
#include "fake_console.h"
#include "fake_stores.h"

#include "console/request_limits.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString timedOut = QStringLiteral("控制台没有及时响应，请稍后重试");
const QString tooLarge = QStringLiteral("控制台的响应过大，已停止读取");

// A site configuration of exactly `size` bytes.
QByteArray siteConfigOfSize(qsizetype size)
{
    const QByteArray frame = R"({"SITE_NAME":""})";
    QByteArray body = frame;
    body.insert(frame.size() - 2, QByteArray(size - frame.size(), 'x'));
    return body;
}

} // namespace

// Every console request under a time limit without progress and a cap on the
// answer's size; the limits are injected so that nothing waits 30 seconds.
class TestReplyLimiter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stalledConsoleTimesOut_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<ScriptedAnswer>("answer");
        const ScriptedAnswer headerOnly { 200, { "Content-Type: application/json", "Content-Length: 10" }, {},
            ScriptedAnswer::Delivery::HeadOnly };
        QTest::newRow("site config, no answer") << "getSiteConfig" << sitePath << ScriptedAnswer::stalling();
        QTest::newRow("sign-in, no answer") << "signIn" << signInPath << ScriptedAnswer::stalling();
        QTest::newRow("send code, no answer") << "sendEmailOtp" << sendOtpPath << ScriptedAnswer::stalling();
        QTest::newRow("node group, no answer")
            << "getOrCreateLocalNodeGroup" << nodeGroupPath << ScriptedAnswer::stalling();
        QTest::newRow("sign-in, header then nothing") << "signIn" << signInPath << headerOnly;
    }
    void stalledConsoleTimesOut()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, path);
        QFETCH(ScriptedAnswer, answer);
        FakePlatform platform;
        FakeConsole console;
        console.script(path, answer);
        ApiService api(console.url(), RequestLimits { .idleTimeout = 200ms });

        const Outcome outcome = outcomeOf(run(api, operation));
        QCOMPARE(outcome.kind, QStringLiteral("network"));
        QCOMPARE(outcome.text, timedOut);
        QCOMPARE(console.requestsTo(path).size(), 1);
        QVERIFY(platform.credentials->values.isEmpty());
    }

    // The limit is on silence, not on the whole answer: one arriving a byte at a
    // time, each well inside the limit, takes longer than the limit and is read.
    void steadyTrickleIsNotCutOff()
    {
        FakePlatform platform;
        FakeConsole console;
        const QByteArray body = R"({"SITE_NAME":"慢"})";
        console.script(
            sitePath, { 200, { "Content-Type: application/json" }, body, ScriptedAnswer::Delivery::Trickle, 40ms });
        ApiService api(console.url(), RequestLimits { .idleTimeout = 400ms });

        QElapsedTimer clock;
        clock.start();
        const Json config = awaitTask(api.getSiteConfig());
        QCOMPARE(config.value("SITE_NAME", std::string()), std::string("慢"));
        QVERIFY2(clock.elapsed() > 400, "the answer must outlast the limit for this test to mean anything");
    }

    void oversizedAnswerIsRefused_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        const qint64 cap = RequestLimits {}.maxBodyBytes;
        QTest::newRow("endless stream") << ScriptedAnswer::endless();
        QTest::newRow("endless chunked stream") << ScriptedAnswer::endlessChunked("{");
        QTest::newRow("declared length over the cap") << ScriptedAnswer { 200,
            { "Content-Type: application/json", "Content-Length: " + QByteArray::number(cap + 1) }, {},
            ScriptedAnswer::Delivery::HeadOnly };
        QTest::newRow("one byte over the cap") << ScriptedAnswer::json(200, siteConfigOfSize(cap + 1));
    }
    void oversizedAnswerIsRefused()
    {
        QFETCH(ScriptedAnswer, answer);
        FakePlatform platform;
        FakeConsole console;
        console.script(sitePath, answer);
        // A stall would end in the time limit instead; this one is far away.
        ApiService api(console.url(), RequestLimits { .idleTimeout = 60s });

        const Outcome outcome = outcomeOf(api.getSiteConfig());
        QCOMPARE(outcome.kind, QStringLiteral("network"));
        QCOMPARE(outcome.text, tooLarge);
        // The stream was stopped near the cap, not read on and on.
        QVERIFY2(console.streamedBytes() < 8 * RequestLimits {}.maxBodyBytes,
            qPrintable(QString::number(console.streamedBytes())));
    }

    void answerAtTheCapIsRead()
    {
        FakePlatform platform;
        FakeConsole console;
        const qint64 cap = RequestLimits {}.maxBodyBytes;
        console.script(sitePath, ScriptedAnswer::json(200, siteConfigOfSize(cap)));
        ApiService api(console.url());
        QCOMPARE(qint64(awaitTask(api.getSiteConfig()).value("SITE_NAME", std::string()).size()),
            cap - qint64(QByteArray(R"({"SITE_NAME":""})").size()));
    }
};

QTEST_GUILESS_MAIN(TestReplyLimiter)
#include "tst_reply_limiter.moc"
