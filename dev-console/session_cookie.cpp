// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "session_cookie.h"

#include "account_rules.h"

#include <httplib.h>

#include <strings.h>

namespace vantrel::devconsole {

// Writes the session cookie and reads credentials back out of request headers. Both readers return
// an empty string when they find nothing usable, so callers need no separate error path.
std::string sessionCookieHeader(std::string_view token)
{
    return std::string(kSessionCookieName) + "=" + std::string(token) + "; Path=/; HttpOnly; SameSite=Lax";
}

std::string sessionTokenFrom(const httplib::Request &req)
{
    const std::string header = req.get_header_value("Cookie");
    std::string_view rest = header;
    while (!rest.empty()) {
        // The last pair has no ';', so find gives npos; clamping here and in remove_prefix ends
        // the loop with rest empty.
        const auto end = std::min(rest.find(';'), rest.size());
        const std::string pair = trimmed(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // Splits at the first '=' only, so a value may itself contain '='. The first cookie with
        // the right name wins.
        const auto equals = pair.find('=');
        if (equals != std::string::npos && std::string_view(pair).substr(0, equals) == kSessionCookieName)
            return pair.substr(equals + 1);
    }
    return {};
}

std::string bearerTokenFrom(const httplib::Request &req)
{
    const std::string header = trimmed(req.get_header_value("Authorization"));
    constexpr std::string_view scheme = "bearer ";
    // The scheme matches in any letter case, and at least one character must follow its space.
    if (header.size() <= scheme.size() || strncasecmp(header.c_str(), scheme.data(), scheme.size()) != 0)
        return {};
    return trimmed(std::string_view(header).substr(scheme.size()));
}

} // namespace vantrel::devconsole
