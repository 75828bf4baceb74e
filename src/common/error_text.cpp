// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "common/error_text.h"

#include "common/json.h"

#include <string_view>

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Json::parse_error &e) {
        // nlohmann quotes the bytes it last read, which in an answer that carries a
        // token or a password are the secret itself: the quote goes, the rest stays.
        const std::string_view text = e.what();
        return QString::fromUtf8(text.substr(0, text.find("; last read:")));
    } catch (const std::exception &e) {
        if (*e.what())
            return QString::fromUtf8(e.what());
    } catch (...) { }
    return QStringLiteral("未知错误");
}
