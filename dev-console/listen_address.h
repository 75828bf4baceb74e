// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::devconsole {

// Where the console listens. Only loopback is accepted: the console has demo
// accounts and no TLS, so it must never be reachable from the network.
struct ListenAddress {
    std::string bindHost; // what the socket binds to
    std::string urlHost; // how it appears in a URL ("[::1]" for IPv6)
    int port = 8787;

    std::string url(int actualPort) const;

    // HOST:PORT with HOST one of 127.x.y.z, localhost or [::1]. On refusal
    // returns nullopt and sets `error`.
    static std::optional<ListenAddress> parse(std::string_view text, std::string &error);
};

} // namespace vantrel::devconsole
