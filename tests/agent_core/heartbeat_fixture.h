// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <httplib.h>

#include <QByteArray>

#include <mutex>
#include <optional>
#include <thread>

// A stand-in console on 127.0.0.1 (ephemeral port) that records heartbeats
// and answers them with a status the test chooses.
class HeartbeatFixture {
public:
    struct Request {
        QByteArray authorization;
        QByteArray contentType;
        QByteArray body;
    };

    HeartbeatFixture();
    ~HeartbeatFixture();
    HeartbeatFixture(const HeartbeatFixture&) = delete;
    HeartbeatFixture& operator=(const HeartbeatFixture&) = delete;

    bool isListening() const { return port_ > 0; }
    QByteArray url() const;
    void answerWith(int status);
    int requestCount() const;
    std::optional<Request> lastRequest() const;
    // Closes the listening socket and every open connection.
    void shutDown();

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    int status_ = 200;
    int requests_ = 0;
    std::optional<Request> last_;
};
