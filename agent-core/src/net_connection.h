// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "http_target.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

typedef struct ssl_st SSL;

namespace vantrel {

using Deadline = std::chrono::steady_clock::time_point;

// Any failure to reach the console or to talk to it; the text goes into the log.
class NetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ends a connection's wait at once from another thread: a UDP socket on loopback,
// watched beside the connection's own socket, that wake() sends a datagram to.
class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    void wake() noexcept;
    void drain() noexcept;
    std::intptr_t handle() const { return socket_; }

private:
    std::intptr_t socket_ = -1;
};

// One TCP connection to a target, TLS-wrapped for https (peer certificate and
// host name checked against the system's trust store). Every wait ends at its
// deadline, or as soon as `cancelled` is set and the waker woken.
class NetConnection {
public:
    NetConnection(
        const HttpTarget& target, std::shared_ptr<Waker> waker, const std::atomic<bool>& cancelled, Deadline deadline);
    ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    void writeAll(std::string_view data, Deadline deadline);
    // At least one byte, waiting for it; 0 once the peer has closed the stream.
    std::size_t readSome(char* buffer, std::size_t size, Deadline deadline);

private:
    enum class Want { Read, Write };

    void connectTcp(const HttpTarget& target, Deadline deadline);
    void startTls(const HttpTarget& target, Deadline deadline);
    // Waits until the socket is ready; throws when cancelled or past the deadline.
    void waitFor(Want want, Deadline deadline);
    // After an OpenSSL call returned `result`: waits as it asks, or throws.
    void waitForTls(int result, Deadline deadline);

    std::shared_ptr<Waker> waker_;
    const std::atomic<bool>& cancelled_;
    std::intptr_t socket_ = -1;
    SSL* ssl_ = nullptr;
};

} // namespace vantrel
