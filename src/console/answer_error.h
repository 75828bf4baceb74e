// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <stdexcept>

// The console responded, but not in the shape the request expects. The text names
// the request and what was wrong, never a byte of the response: a parser's own
// message quotes what it read last, and that can be a token.
class AnswerError : public std::runtime_error
{
public:
    static AnswerError notJson(const QString &request);
    static AnswerError notAnObject(const QString &request);
    static AnswerError wrongType(const QString &request, const char *field);

    // How every error names the console's response to a request: "控制台对“登录”请求的响应".
    static QString answerName(const QString &request);

private:
    explicit AnswerError(const QString &text);
};
