// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_config.h"

#include "http_url.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace vantrel {
namespace {

using nlohmann::json;

// Turns the configuration text into a checked AgentConfig, or throws a ConfigError at the first
// rule it breaks. parseAgentConfig tests the size, then the JSON, then the fields in a fixed
// order, mostly through one helper per kind of value, and failures leave through reject. Keys it
// does not look up are ignored. serverWithoutUserInfo stands apart: it only cuts text and never
// throws a ConfigError.
[[noreturn]] void reject(std::string_view reason)
{
    throw ConfigError("配置无效：" + std::string(reason));
}

// A byte above 0x7F, as in UTF-8 text, may be a negative char, which iscntrl must not be given;
// hence the cast.
bool hasControlCharacter(std::string_view text)
{
    return std::any_of(
        text.begin(), text.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) != 0; });
}

std::string requiredText(const json& object, const char* key, std::string_view missing, std::string_view invalid)
{
    const auto it = object.find(key);
    if (it == object.end())
        reject(missing);
    if (!it->is_string() || it->get_ref<const std::string&>().empty())
        reject(invalid);
    return it->get<std::string>();
}

std::string serverUrl(const json& object)
{
    std::string server = requiredText(object, "server", "缺少服务器地址", "服务器地址必须是非空字符串");
    std::size_t hostStart = 0;
    // No text matches both, as the fifth character is ':' in one and 's' in the other. hostStart
    // becomes 7 or 8; 0 means neither matched.
    for (const std::string_view scheme : { "http://", "https://" }) {
        if (startsWithNoCase(server, scheme))
            hostStart = scheme.size();
    }
    if (hostStart == 0)
        reject("服务器地址必须以 http:// 或 https:// 开头");
    if (server.size() == hostStart || server[hostStart] == '/' || hasControlCharacter(server)
        || server.find(' ') != std::string::npos)
        reject("服务器地址格式不正确");
    // Stops at the host at the latest, since a '/' right after the scheme was refused above.
    // "host:80//" becomes "host:80", so a path can be appended without doubling the slash.
    while (server.back() == '/')
        server.pop_back();
    try {
        checkHttpUrl(server);
    } catch (const std::invalid_argument& invalid) {
        reject(invalid.what());
    }
    return server;
}

// An empty array is accepted, and the strings are not checked for being addresses.
std::vector<std::string> connectIps(const json& object)
{
    const auto it = object.find("connect_ip");
    if (it == object.end())
        reject("缺少 connect_ip");
    if (!it->is_array())
        reject("connect_ip 必须是字符串数组");
    std::vector<std::string> ips;
    for (const json& ip : *it) {
        if (!ip.is_string())
            reject("connect_ip 必须是字符串数组");
        ips.push_back(ip.get<std::string>());
    }
    return ips;
}

std::chrono::milliseconds optionalDuration(const json& object, const char* key, std::chrono::milliseconds fallback)
{
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    // An unsigned value beyond the int64 range turns negative in the conversion and fails the
    // first comparison. The upper limit, 2147483647, also fits where long has 32 bits. 5000.0 is
    // refused because it is parsed as a float.
    if (!it->is_number_integer() || it->get<std::int64_t>() <= 0
        || it->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
        reject(std::string(key) + " 必须是正整数");
    return std::chrono::milliseconds(it->get<std::int64_t>());
}

} // namespace

AgentConfig parseAgentConfig(std::string_view text)
{
    if (text.size() > kMaxConfigBytes)
        reject("配置超过 64 KiB");
    // With exceptions switched off, a syntax error comes back as a discarded value.
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded())
        reject("不是合法的 JSON");
    if (!object.is_object())
        reject("必须是 JSON 对象");

    AgentConfig config;
    config.server = serverUrl(object);
    config.token = requiredText(object, "token", "缺少令牌", "令牌必须是非空字符串");
    // The token goes into an HTTP header; a line break would forge extra headers.
    if (hasControlCharacter(config.token))
        reject("令牌包含非法字符");
    config.nodeId = requiredText(object, "node_id", "缺少节点 ID", "节点 ID 必须是非空字符串");
    config.connectIps = connectIps(object);

    if (const auto debug = object.find("debug"); debug != object.end()) {
        if (!debug->is_boolean())
            reject("debug 必须是布尔值");
        config.debug = debug->get<bool>();
    }

    config.heartbeatInterval = optionalDuration(object, "heartbeat_interval_ms", config.heartbeatInterval);
    config.retryInitial = optionalDuration(object, "retry_initial_ms", config.retryInitial);
    config.retryMax = optionalDuration(object, "retry_max_ms", config.retryMax);
    // A first delay above the cap lifts the cap: retry_initial_ms 60000 with the default cap of
    // 30000 gives 60000 for both.
    config.retryMax = std::max(config.retryMax, config.retryInitial);
    config.connectTimeout = optionalDuration(object, "connect_timeout_ms", config.connectTimeout);
    config.requestTimeout = optionalDuration(object, "request_timeout_ms", config.requestTimeout);
    return config;
}

std::string serverWithoutUserInfo(std::string_view server)
{
    const std::size_t schemeEnd = server.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::string(server);
    const std::size_t hostStart = schemeEnd + 3;
    // Ends the search at the authority, so an '@' in the path stays: after the scheme,
    // "user:p@ss@host/x@y" becomes "host/x@y". With no delimiter, find_first_of gives npos and min
    // turns it into the length.
    const std::size_t authorityEnd = std::min(server.find_first_of("/?#", hostStart), server.size());
    // The password may itself hold an '@'; the host begins after the last one.
    const std::size_t at = server.substr(0, authorityEnd).rfind('@');
    if (at == std::string_view::npos || at < hostStart)
        return std::string(server);
    return std::string(server.substr(0, hostStart)) + std::string(server.substr(at + 1));
}

} // namespace vantrel
