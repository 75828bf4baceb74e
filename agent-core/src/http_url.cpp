// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "http_url.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

namespace vantrel {

// Checks a server URL by narrowing views over it: the scheme is removed, the authority cut out,
// user information dropped, and the host separated from the port. Nothing is returned on success;
// the first rule broken throws std::invalid_argument.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test must come first, because std::equal reads prefix.size() characters from text.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

void checkHttpUrl(std::string_view url)
{
    if (startsWithNoCase(url, "https://"))
        url.remove_prefix(8);
    else if (startsWithNoCase(url, "http://"))
        url.remove_prefix(7);
    else
        throw std::invalid_argument("服务器地址必须以 http:// 或 https:// 开头");
    std::string_view authority = url.substr(0, std::min(url.find_first_of("/?#"), url.size()));
    // The last '@' counts, so "a@b@host" leaves "host".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::string_view host;
    std::string_view port;
    // Brackets keep an IPv6 literal's colons apart from the port's: "[::1]:8080" gives host "::1"
    // and port "8080".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            throw std::invalid_argument("服务器地址无效");
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            throw std::invalid_argument("服务器地址无效");
        port = rest.empty() ? rest : rest.substr(1);
    } else {
        const std::size_t colon = authority.rfind(':');
        host = authority.substr(0, colon);
        port = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    }
    if (host.empty())
        throw std::invalid_argument("服务器地址缺少主机名");
    // Both "host" and "host:" end up here and are accepted.
    if (port.empty())
        return;
    // At most five digits and nothing else, so std::stoi below can neither fail nor overflow;
    // 99999 gets that far and fails the range test.
    const bool digits = port.size() <= 5
        && std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (!digits || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535)
        throw std::invalid_argument("服务器端口无效");
}

} // namespace vantrel
