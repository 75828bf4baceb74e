// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "http_target.h"

#include <atomic>
#include <memory>
#include <string>

namespace vantrel {

class NetConnection;
class Waker;

struct HeartbeatResult {
    bool accepted = false; // the console answered 200
    std::string failure; // why not, when not accepted
};

// Posts heartbeats to one URL over HTTP/1.1, keeping the connection between them
// (and its TLS session for https). A send() in progress gives up as soon as the
// shared cancel flag is set and interrupt() is called.
class HeartbeatClient {
public:
    // Throws std::invalid_argument when the URL cannot be split.
    HeartbeatClient(const std::string& url, const std::string& token, const std::atomic<bool>& cancelled);
    ~HeartbeatClient();
    HeartbeatClient(const HeartbeatClient&) = delete;
    HeartbeatClient& operator=(const HeartbeatClient&) = delete;

    HeartbeatResult send(const std::string& body);

    // Safe from any thread: wakes a send() that is waiting on the network.
    void interrupt();

private:
    // One request on the kept connection, or on a new one; false when a kept
    // connection turned out closed before any answer came, so it may be retried.
    bool exchange(const std::string& request, HeartbeatResult& result);

    const HttpTarget target_;
    const std::string token_;
    const std::atomic<bool>& cancelled_;
    std::shared_ptr<Waker> waker_;
    std::unique_ptr<NetConnection> connection_;
};

} // namespace vantrel
