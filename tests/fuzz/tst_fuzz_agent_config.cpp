// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The reference agent core's StartAgent configuration: any text is either refused
// with a reason for the user or becomes a configuration the worker can use as it is.
#include "agent_config.h"
#include "fuzz_target.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace {

bool hasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(b);
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    vantrel::AgentConfig config;
    try {
        config = vantrel::parseAgentConfig(text);
    } catch (const vantrel::ConfigError &refused) {
        FUZZ_CHECK(std::string_view(refused.what()).starts_with("配置无效："));
        return 0;
    }
    FUZZ_CHECK(size <= vantrel::kMaxConfigBytes);

    // A URL the heartbeat can be sent to: a scheme, a host, no trailing slash, and
    // nothing that would break the request line.
    const std::string_view server = config.server;
    const std::size_t hostStart = startsWithNoCase(server, "https://") ? 8
        : startsWithNoCase(server, "http://")                          ? 7
                                                                       : 0;
    FUZZ_CHECK(hostStart > 0 && server.size() > hostStart && server[hostStart] != '/');
    FUZZ_CHECK(server.back() != '/');
    FUZZ_CHECK(!hasControlCharacter(server) && server.find(' ') == std::string_view::npos);
    // The token goes into a header line: no line break may forge another.
    FUZZ_CHECK(!config.token.empty() && !hasControlCharacter(config.token));
    FUZZ_CHECK(!config.nodeId.empty());
    for (const auto &interval : { config.heartbeatInterval, config.retryInitial, config.retryMax })
        FUZZ_CHECK(interval.count() > 0);
    FUZZ_CHECK(config.retryMax >= config.retryInitial);

    // The log shows the server without any user information.
    const std::string shown = vantrel::serverWithoutUserInfo(server);
    const std::size_t authorityEnd = std::min(shown.find_first_of("/?#", hostStart), shown.size());
    FUZZ_CHECK(shown.substr(0, authorityEnd).find('@') == std::string::npos);
    FUZZ_CHECK(server.ends_with(shown.substr(hostStart)));
    return 0;
}
