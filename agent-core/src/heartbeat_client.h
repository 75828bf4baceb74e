// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>

namespace vantrel {

struct HeartbeatResult {
    bool accepted = false; // the console answered 200
    std::string failure; // why not, when not accepted
};

// Posts heartbeats to one URL, reusing its connection. A send() in progress
// gives up as soon as the shared cancel flag is set and interrupt() is called.
class HeartbeatClient {
public:
    HeartbeatClient(const std::string& url, const std::string& token, const std::atomic<bool>& cancelled);
    ~HeartbeatClient();
    HeartbeatClient(const HeartbeatClient&) = delete;
    HeartbeatClient& operator=(const HeartbeatClient&) = delete;

    HeartbeatResult send(const std::string& body);

    // Safe from any thread: wakes a send() that is waiting on the network.
    void interrupt();

private:
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    const std::atomic<bool>& cancelled_;
    char errorText_[256] = {};
};

} // namespace vantrel
