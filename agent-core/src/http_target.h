// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Where one URL's requests go: what a client needs to connect and to write the
// request line and Host header.
struct HttpTarget {
    bool tls = false;
    std::string host; // without brackets for an IPv6 literal
    std::string port;
    std::string hostHeader; // host[:port] as the URL gives it, without user information
    std::string path; // from the first '/', or "/"
};

bool startsWithNoCase(std::string_view text, std::string_view prefix);

// Splits an http:// or https:// URL (scheme in any case). User information is
// left out: the agent authenticates with its token. Throws std::invalid_argument
// when there is no host or the port is not a number from 1 to 65535.
HttpTarget parseHttpTarget(std::string_view url);

} // namespace vantrel
