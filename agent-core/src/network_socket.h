// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <curl/curl.h>

#include <functional>

namespace vantrel {

// libcurl's socket opener, with the descriptor close-on-exec from its first
// instant: a program the app starts (a browser) never inherits the console
// connection.
curl_socket_t openNetworkSocket(void* unused, curlsocktype purpose, curl_sockaddr* address);

// Runs `open` and makes close-on-exec the descriptors it left open without the
// flag: libcurl's multi handle makes a socket pair of its own to be woken with,
// which no option reaches. Where the system lists no descriptors, only runs it.
void keepingDescriptorsPrivate(const std::function<void()>& open);

} // namespace vantrel
