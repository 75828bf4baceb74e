// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "common/error_text.h"

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        if (*e.what())
            return QString::fromUtf8(e.what());
    } catch (...) { }
    return QStringLiteral("未知错误");
}
