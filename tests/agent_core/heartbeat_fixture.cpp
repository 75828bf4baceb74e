// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "heartbeat_fixture.h"

HeartbeatFixture::HeartbeatFixture()
{
    server_.set_keep_alive_timeout(1);
    server_.Post("/api/node/heartbeat", [this](const httplib::Request& request, httplib::Response& response) {
        // The handler runs on the server's threads while the test reads from its own, so one lock
        // keeps the count, the stored request and the chosen status consistent.
        const std::lock_guard lock(mutex_);
        ++requests_;
        last_ = Request {
            QByteArray::fromStdString(request.get_header_value("Authorization")),
            QByteArray::fromStdString(request.get_header_value("Content-Type")),
            QByteArray::fromStdString(request.body),
        };
        response.status = status_;
        response.set_content("{}", "application/json");
    });
    // Binding happens before the thread starts, so the port is known to url() as soon as the
    // constructor returns. If it fails, no thread exists and isListening() is false.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so shutDown() needs it running.
    while (!server_.is_running())
        std::this_thread::yield();
}

HeartbeatFixture::~HeartbeatFixture()
{
    shutDown();
}

QByteArray HeartbeatFixture::url() const
{
    return "http://127.0.0.1:" + QByteArray::number(port_);
}

void HeartbeatFixture::answerWith(int status)
{
    const std::lock_guard lock(mutex_);
    status_ = status;
}

int HeartbeatFixture::requestCount() const
{
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::optional<HeartbeatFixture::Request> HeartbeatFixture::lastRequest() const
{
    const std::lock_guard lock(mutex_);
    return last_;
}

// May run twice, once from a test and again from the destructor: the second call finds no joinable
// thread. stop() has to come first, because the thread ends only when listening does.
void HeartbeatFixture::shutDown()
{
    server_.stop();
    if (thread_.joinable())
        thread_.join();
}
