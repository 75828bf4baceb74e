// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct AgentConfig {
    std::string server; // http(s) base URL without a trailing slash
    std::string token;
    std::string nodeId;
    std::vector<std::string> connectIps;
    bool debug = false;
    // The app never sends these; tests shorten them so they need not wait.
    std::chrono::milliseconds heartbeatInterval { 5000 };
    std::chrono::milliseconds retryInitial { 1000 };
    std::chrono::milliseconds retryMax { 30000 };
    std::chrono::milliseconds connectTimeout { 10000 };
    std::chrono::milliseconds requestTimeout { 20000 };
};

// The message is meant for the user and is written in Simplified Chinese.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Longer configuration texts are refused before they are parsed.
inline constexpr std::size_t kMaxConfigBytes = 64 * 1024;

// Throws ConfigError when the text is not a usable agent configuration.
AgentConfig parseAgentConfig(std::string_view json);

// The server URL for a log line: user information ("user:password@") left out,
// since the log is kept and shown by the app.
std::string serverWithoutUserInfo(std::string_view server);

} // namespace vantrel
