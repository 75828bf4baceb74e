// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace vantrel {

// Compact UTF-8 with non-ASCII kept as itself; invalid UTF-8 (say, from a curl
// error message) is replaced instead of throwing.
template <typename Json> std::string compactJson(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace vantrel
