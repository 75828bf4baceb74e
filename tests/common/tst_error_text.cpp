// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "common/error_text.h"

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
};

QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_error_text.moc"
