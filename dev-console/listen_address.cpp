// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "listen_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace vantrel::devconsole {

namespace {

// Parses HOST:PORT and accepts it only if the host is a loopback address. The port is checked
// before the host, and the result keeps separate spellings for binding and for URLs.
bool isLoopbackIpv4(const std::string &host)
{
    in_addr address {};
    // inet_pton accepts only the strict dotted-quad form, unlike inet_aton.
    if (inet_pton(AF_INET, host.c_str(), &address) != 1)
        return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

std::optional<int> parsePort(std::string_view text)
{
    // Five digits give at most 99999, so the conversion below cannot overflow, and the digit check
    // keeps out signs and trailing text.
    if (text.empty() || text.size() > 5
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int port = 0;
    std::from_chars(text.data(), text.data() + text.size(), port);
    if (port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

std::string ListenAddress::url(int actualPort) const
{
    // Takes the port as an argument because the stored one may be 0, while the URL needs the port
    // actually bound.
    return "http://" + urlHost + ":" + std::to_string(actualPort);
}

std::optional<ListenAddress> ListenAddress::parse(std::string_view text, std::string &error)
{
    // The last colon separates the port, so "[::1]:8787" splits into "[::1]" and "8787".
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        error = "--listen expects HOST:PORT, got '" + std::string(text) + "'";
        return std::nullopt;
    }
    const std::string host(text.substr(0, colon));
    const auto port = parsePort(text.substr(colon + 1));
    if (!port) {
        error = "--listen has an invalid port in '" + std::string(text) + "' (0-65535)";
        return std::nullopt;
    }

    ListenAddress address;
    address.port = *port;
    if (host == "localhost") {
        address.bindHost = "127.0.0.1";
        address.urlHost = "127.0.0.1";
    } else if (host == "[::1]") {
        // The socket call needs the bare address, whereas a URL needs the brackets.
        address.bindHost = "::1";
        address.urlHost = "[::1]";
    } else if (isLoopbackIpv4(host)) {
        address.bindHost = host;
        address.urlHost = host;
    } else {
        error = "refusing to listen on '" + host
            + "': the development console only binds to loopback (127.0.0.0/8, localhost, [::1])";
        return std::nullopt;
    }
    return address;
}

} // namespace vantrel::devconsole
