// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <curl/curl.h>

namespace vantrel {

// libcurl's socket opener, with the descriptor close-on-exec from its first
// instant: a program the app starts (a browser) never inherits the console
// connection.
curl_socket_t openNetworkSocket(void* unused, curlsocktype purpose, curl_sockaddr* address);

} // namespace vantrel
