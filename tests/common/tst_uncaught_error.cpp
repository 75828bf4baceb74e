// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "captured_log.h"

#include "common/json.h"
#include "common/uncaught_error.h"

#include <QCoroSignal>
#include <QTest>

#include <functional>
#include <stdexcept>

// Opens when the test says so: a detached task waits on it, so the failure comes
// after the task was left to run, as it does in the application.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

using Failure = std::function<void()>;
Q_DECLARE_METATYPE(Failure)

// What reaches the log when nobody waits for an error: one line on vantrel.uncaught
// naming where, with the error's text, and never a credential.
class TestUncaughtError : public QObject
{
    Q_OBJECT

    static QCoro::Task<> failWhenOpened(Gate &gate, Failure failure)
    {
        co_await qCoro(&gate, &Gate::opened);
        failure();
    }

    static void pinOneLine(const CapturedLog &log, const QString &expected)
    {
        QCOMPARE(log.lines.size(), 1);
        QCOMPARE(log.lines[0].type, QtWarningMsg);
        QCOMPARE(log.lines[0].category, QStringLiteral("vantrel.uncaught"));
        QCOMPARE(log.lines[0].text, expected);
    }

private Q_SLOTS:
    void oneLineWithoutCredential_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("expected");
        QTest::newRow("error text") << Failure([] { throw std::runtime_error("无法连接到控制台：Connection refused"); })
                                    << QStringLiteral("uncaught error in 测试: 无法连接到控制台：Connection refused");
        QTest::newRow("not a standard exception")
            << Failure([] { throw 42; }) << QStringLiteral("uncaught error in 测试: 未知错误");
        QTest::newRow("line breaks") << Failure([] { throw std::runtime_error("第一行\n第二行\r\n"); })
                                     << QStringLiteral("uncaught error in 测试: 第一行 第二行");
        // A console answer cut off inside the token it carries.
        QTest::newRow("token in a broken answer")
            << Failure([] {
                   const Json answer = Json::parse("{\"data\":{\"token\":\"sEcr3t-t0ken");
                   Q_UNUSED(answer);
               })
            << QStringLiteral("uncaught error in 测试: [json.exception.parse_error.101] parse error at line 1, column "
                              "31: syntax error while parsing value - invalid string: control character U+0000 (NUL) "
                              "must be escaped to \\u0000");
    }
    void oneLineWithoutCredential()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, expected);
        CapturedLog log;
        runGuarded("测试", failure);
        pinOneLine(log, expected);
        QVERIFY(!log.lines[0].text.contains(QStringLiteral("sEcr3t")));
    }

    void detachedTaskFailingLaterIsReported()
    {
        CapturedLog log;
        Gate gate;
        runDetached("测试", failWhenOpened(gate, [] { throw std::runtime_error("坏了"); }));
        QVERIFY(log.lines.isEmpty());
        Q_EMIT gate.opened();
        QTRY_VERIFY(!log.lines.isEmpty());
        pinOneLine(log, QStringLiteral("uncaught error in 测试: 坏了"));
    }

    void detachedTaskFailingAtOnceIsReported()
    {
        CapturedLog log;
        runDetached("测试", []() -> QCoro::Task<> {
            throw std::runtime_error("坏了");
            co_return;
        }());
        pinOneLine(log, QStringLiteral("uncaught error in 测试: 坏了"));
    }

    void nothingLoggedWithoutFailure()
    {
        CapturedLog log;
        Gate gate;
        bool ran = false;
        runDetached("测试", failWhenOpened(gate, [&] { ran = true; }));
        Q_EMIT gate.opened();
        QTRY_VERIFY(ran);
        runGuarded("测试", [] {});
        QVERIFY(log.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUncaughtError)
#include "tst_uncaught_error.moc"
