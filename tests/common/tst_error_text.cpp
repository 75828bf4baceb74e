// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "common/error_text.h"
#include "common/json.h"

#include <QTest>

#include <stdexcept>

class TestErrorText : public QObject
{
    Q_OBJECT

    template <typename E> static std::exception_ptr thrown(E error)
    {
        try {
            throw error;
        } catch (...) {
            return std::current_exception();
        }
    }

private Q_SLOTS:
    void texts()
    {
        QCOMPARE(errorText(thrown(std::runtime_error("无法连接到控制台：Connection refused"))),
            QStringLiteral("无法连接到控制台：Connection refused"));
        // Failures must never show as a blank line on screen.
        QCOMPARE(errorText(thrown(std::runtime_error(""))), QStringLiteral("未知错误"));
        QCOMPARE(errorText(thrown(42)), QStringLiteral("未知错误"));
    }

    void parseErrorWithoutTheBytesRead()
    {
        // An answer cut off inside the password it echoes: the parser's quote of
        // what it last read would be the password.
        std::exception_ptr error;
        try {
            const Json answer = Json::parse("{\"password\":\"hunter2-secret\"x}");
            Q_UNUSED(answer);
        } catch (...) {
            error = std::current_exception();
        }
        const QString text = errorText(error);
        QVERIFY2(!text.contains(QStringLiteral("hunter2")), qPrintable(text));
        QVERIFY2(text.startsWith(QStringLiteral("[json.exception.parse_error.101] parse error at line 1, column")),
            qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_error_text.moc"
