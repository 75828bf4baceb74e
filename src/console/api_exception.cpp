// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/api_exception.h"

// Converts the message once, from the member because the parameter is already moved from, for
// what() to point into.
ApiException::ApiException(QString message)
    : message(std::move(message))
    , _utf8(this->message.toUtf8())
{ }

const char *ApiException::what() const noexcept
{
    return _utf8.constData();
}
