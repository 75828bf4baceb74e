// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

namespace httplib {
struct Request;
}

namespace vantrel::devconsole {

inline constexpr std::string_view kSessionCookieName = "vantrel_session";

std::string sessionCookieHeader(std::string_view token);
// Empty when the request carries no session cookie.
std::string sessionTokenFrom(const httplib::Request &req);
// Empty unless the request has "Authorization: Bearer <token>".
std::string bearerTokenFrom(const httplib::Request &req);

} // namespace vantrel::devconsole
