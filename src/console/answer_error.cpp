// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/answer_error.h"

AnswerError::AnswerError(const QString &text)
    : std::runtime_error(text.toStdString())
{ }

AnswerError AnswerError::notJson(const QString &request)
{
    return AnswerError(QStringLiteral("控制台对“%1”请求的响应不是有效的 JSON").arg(request));
}

AnswerError AnswerError::notAnObject(const QString &request)
{
    return AnswerError(QStringLiteral("控制台对“%1”请求的响应不是 JSON 对象").arg(request));
}

AnswerError AnswerError::wrongType(const QString &request, const char *field)
{
    return AnswerError(
        QStringLiteral("控制台对“%1”请求的响应中，字段“%2”的类型不对").arg(request, QString::fromUtf8(field)));
}
