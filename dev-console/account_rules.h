// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::devconsole {

// Accounts are keyed by the trimmed, ASCII-lower-cased address.
std::string normalizeEmail(std::string_view email);

// A light check: something@something.tld without spaces or control characters.
bool looksLikeEmail(std::string_view normalized);

std::string trimmed(std::string_view text);

inline constexpr std::size_t kMinPasswordLength = 8;

// Counts characters, not bytes, so a Chinese password is not cut short.
bool passwordLongEnough(std::string_view password);

} // namespace vantrel::devconsole
