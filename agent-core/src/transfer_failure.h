// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <curl/curl.h>

#include <string>

namespace vantrel {

// What is known of a transfer that failed, for the log line that says why.
struct TransferFacts {
    CURLcode code = CURLE_OK;
    std::string detail; // libcurl's own message, when it gave one
    const char* refusal = nullptr; // set when our own cap ended the response
    bool tls = false;
    bool connected = false; // a TCP connection stood
    bool handshaken = false; // every handshake was done and the request about to go
};

// One line for the user, in Chinese, with libcurl's detail after it. It names
// the phase a time limit ran out in, so a stalled handshake is not taken for a
// console that does not respond.
std::string transferFailure(const TransferFacts& facts);

} // namespace vantrel
