// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <stdexcept>

// The console could not be reached, or the connection broke before a complete
// answer arrived. The text names Qt's reason and never a cookie or a token.
class NetworkError : public std::runtime_error
{
public:
    explicit NetworkError(const QString &reason);
};
