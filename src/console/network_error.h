// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <stdexcept>

// The console could not be reached, did not answer in time, sent more than an
// answer may hold, or the connection broke before a complete answer arrived.
// The text never carries a cookie, a token or any byte of an answer.
class NetworkError : public std::runtime_error
{
public:
    // Qt's own reason, after a fixed Chinese lead.
    static NetworkError unreachable(const QString &reason);
    static NetworkError timedOut();
    static NetworkError tooLarge();

private:
    explicit NetworkError(const QString &text);
};
