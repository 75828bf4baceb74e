// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "captured_lines.h"
#include "console_calls.h"
#include "fake_console.h"
#include "fake_stores.h"

#include "common/error_text.h"
#include "common/uncaught_error.h"

#include <QTest>

#include <memory>

namespace {

// Recognisable, and made of pieces that no fixed text of ours contains.
const QByteArray secret = "vtk9Q7zX3pL8mW2";

// True when the text holds any four characters of the secret in a row.
bool holdsPartOfSecret(const QString &text)
{
    const QString wanted = QString::fromLatin1(secret);
    for (qsizetype i = 0; i + 4 <= wanted.size(); ++i) {
        if (text.contains(wanted.mid(i, 4)))
            return true;
    }
    return false;
}

} // namespace

// An answer that cannot be read is named by what was wrong with it: no byte of
// it reaches an error text or a log line, since it may be a credential.
class TestAnswerError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void brokenAnswerKeepsItsBytesOut_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const QString groupNotJson = QStringLiteral("控制台对“创建本地节点组”请求的响应不是有效的 JSON");
        const QString signInNotJson = QStringLiteral("控制台对“登录”请求的响应不是有效的 JSON");
        const QString tokenType = QStringLiteral("控制台对“创建本地节点组”请求的响应中，字段“token”的类型不对");
        QTest::newRow("token string cut off")
            << "loginAndConfigure" << nodeGroupPath << 200 << "{\"token\":\"" + secret << groupNotJson;
        QTest::newRow("token not quoted")
            << "loginAndConfigure" << nodeGroupPath << 200 << "{\"token\":" + secret + "}" << groupNotJson;
        QTest::newRow("token cut off at a bad byte")
            << "loginAndConfigure" << nodeGroupPath << 200 << "{\"token\":\"" + secret + "\xff\x01"
            << QStringLiteral("控制台对“创建本地节点组”请求的响应不是有效的 UTF-8 文本");
        QTest::newRow("token then garbage")
            << "loginAndConfigure" << nodeGroupPath << 200 << "{\"token\":\"" + secret + "\"x" << groupNotJson;
        QTest::newRow("token in an array")
            << "loginAndConfigure" << nodeGroupPath << 200 << "{\"token\":[\"" + secret + "\"]}" << tokenType;
        QTest::newRow("answer a bare string") << "loginAndConfigure" << nodeGroupPath << 200 << "\"" + secret + "\""
                                              << QStringLiteral("控制台对“创建本地节点组”请求的响应不是 JSON 对象");
        QTest::newRow("refusal message cut off")
            << "signIn" << signInPath << 401 << "{\"message\":\"" + secret << signInNotJson;
        QTest::newRow("refusal message an object")
            << "signIn" << signInPath << 401 << "{\"message\":{\"t\":\"" + secret + "\"}}"
            << QStringLiteral("控制台对“登录”请求的响应中，字段“message”的类型不对");
        QTest::newRow("sign-in answer plain text") << "signIn" << signInPath << 200 << secret << signInNotJson;
        QTest::newRow("site config cut off") << "getSiteConfig" << sitePath << 200 << "{\"SITE_NAME\":\"" + secret
                                             << QStringLiteral("控制台对“获取站点配置”请求的响应不是有效的 JSON");
    }
    void brokenAnswerKeepsItsBytesOut()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakePlatform platform;
        FakeConsole console;
        console.script(signInPath, ScriptedAnswer::json(200, "{\"user\":{}}"));
        console.script(path, ScriptedAnswer::json(status, body));
        ApiService api(console.url());

        auto log = std::make_unique<CapturedLines>();
        // Named, so that the coroutines' captures outlive them.
        const auto request = [&]() -> QCoro::Task<> {
            if (operation == u"loginAndConfigure")
                co_await api.loginAndConfigure(QStringLiteral("a@b.c"), QStringLiteral("p"));
            else
                co_await run(api, operation);
        };
        const Outcome outcome = outcomeOf(request());
        // The same failure left to the reporter, as a task nobody waits for would be.
        bool reported = false;
        const auto leftAlone = [&]() -> QCoro::Task<> {
            try {
                co_await request();
            } catch (...) {
                reported = true;
                throw;
            }
        };
        runDetached("broken answer test", leftAlone());
        QTRY_VERIFY(reported);
        const QString logged = log->lines().join(u'\n');
        // Released before the checks, so that a failure is printed.
        log.reset();

        // Broken bytes make a decoding error, a broken shape an answer error.
        QCOMPARE(outcome.kind,
            error.endsWith(QStringLiteral("文本")) ? QStringLiteral("decoding") : QStringLiteral("answer"));
        QCOMPARE(outcome.text, error);
        QVERIFY2(!holdsPartOfSecret(outcome.text), qPrintable(outcome.text));
        QVERIFY2(logged.contains(error), qPrintable(logged));
        QVERIFY2(!holdsPartOfSecret(logged), qPrintable(logged));
        QVERIFY(!platform.credentials->values.contains("token"));
    }
};

QTEST_GUILESS_MAIN(TestAnswerError)
#include "tst_answer_error.moc"
