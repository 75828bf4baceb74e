// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/answer_error.h"

// The factories put a fixed ending after answerName's prefix, and the private constructor hands
// the text to runtime_error as UTF-8.
AnswerError::AnswerError(const QString &text)
    : std::runtime_error(text.toStdString())
{ }

AnswerError AnswerError::notJson(const QString &request)
{
    return AnswerError(answerName(request) + QStringLiteral("不是有效的 JSON"));
}

AnswerError AnswerError::notAnObject(const QString &request)
{
    return AnswerError(answerName(request) + QStringLiteral("不是 JSON 对象"));
}

AnswerError AnswerError::wrongType(const QString &request, const char *field)
{
    // arg binds to the literal alone, so a "%1" inside the request name would stay as it is.
    return AnswerError(answerName(request) + QStringLiteral("中，字段“%1”的类型不对").arg(QString::fromUtf8(field)));
}

QString AnswerError::answerName(const QString &request)
{
    return QStringLiteral("控制台对“%1”请求的响应").arg(request);
}
