// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "account_rules.h"

#include <algorithm>

namespace vantrel::devconsole {

namespace {

// A fixed ASCII set, independent of the locale. Unlike std::isspace it accepts negative char
// values, which UTF-8 bytes can be.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string normalizeEmail(std::string_view email)
{
    std::string result = trimmed(email);
    std::transform(result.begin(), result.end(), result.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return result;
}

bool looksLikeEmail(std::string_view normalized)
{
    if (normalized.empty() || normalized.size() > 254)
        return false;
    const auto at = normalized.find('@');
    // Exactly one '@', and not in first place.
    if (at == 0 || at == std::string_view::npos || normalized.find('@', at + 1) != std::string_view::npos)
        return false;
    const auto domain = normalized.substr(at + 1);
    const auto dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == domain.size())
        return false;
    // Without the unsigned cast, UTF-8 bytes could be negative and would count as control
    // characters.
    return std::none_of(normalized.begin(), normalized.end(),
        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

bool passwordLongEnough(std::string_view password)
{
    // UTF-8 continuation bytes look like 10xxxxxx; every other byte starts a character.
    const auto characters = std::count_if(
        password.begin(), password.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; });
    // Eight Chinese characters take 24 bytes but count as 8, just enough.
    return static_cast<std::size_t>(characters) >= kMinPasswordLength;
}

} // namespace vantrel::devconsole
