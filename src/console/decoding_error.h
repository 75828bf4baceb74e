// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <stdexcept>

// A response's body is not valid text in the charset it is read in. Named by what
// the response is and the charset, never by its bytes: shown as text with
// replacement characters, a broken body would pass for a version or a message.
class DecodingError : public std::runtime_error
{
public:
    // `answer` names the response as the user knows it ("下载服务器的版本文件").
    DecodingError(const QString &answer, const QString &charset);
};
