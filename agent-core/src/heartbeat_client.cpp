// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "heartbeat_client.h"

#include "http_response.h"
#include "net_connection.h"

#include <chrono>

namespace vantrel {
namespace {

constexpr std::chrono::milliseconds kConnectTimeout { 10'000 };
constexpr std::chrono::milliseconds kTotalTimeout { 20'000 };

} // namespace

HeartbeatClient::HeartbeatClient(const std::string& url, const std::string& token, const std::atomic<bool>& cancelled)
    : target_(parseHttpTarget(url))
    , token_(token)
    , cancelled_(cancelled)
    , waker_(std::make_shared<Waker>())
{ }

HeartbeatClient::~HeartbeatClient() = default;

HeartbeatResult HeartbeatClient::send(const std::string& body)
{
    const std::string request = "POST " + target_.path + " HTTP/1.1\r\nHost: " + target_.hostHeader
        + "\r\nAuthorization: Bearer " + token_
        + "\r\nContent-Type: application/json\r\nAccept: */*\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n\r\n" + body;
    HeartbeatResult result;
    try {
        // A kept connection the console has closed meanwhile (an idle timeout, a
        // restart) fails before any answer: that request goes again on a new one.
        if (!exchange(request, result))
            exchange(request, result);
    } catch (const std::exception& error) {
        connection_.reset();
        return { false, error.what() };
    }
    return result;
}

bool HeartbeatClient::exchange(const std::string& request, HeartbeatResult& result)
{
    const auto started = std::chrono::steady_clock::now();
    const Deadline deadline = started + kTotalTimeout;
    const bool reused = connection_ != nullptr;
    if (!reused)
        connection_ = std::make_unique<NetConnection>(target_, waker_, cancelled_, started + kConnectTimeout);

    HttpResponse response;
    bool answered = false;
    try {
        connection_->writeAll(request, deadline);
        char buffer[4096];
        for (;;) {
            const std::size_t read = connection_->readSome(buffer, sizeof buffer, deadline);
            if (read == 0) {
                if (!response.finishAtEnd())
                    throw NetError(answered ? "应答不完整" : "服务器关闭了连接");
                break;
            }
            answered = true;
            if (response.feed({ buffer, read }))
                break;
        }
    } catch (const NetError&) {
        connection_.reset();
        if (reused && !answered && !cancelled_.load())
            return false;
        throw;
    }
    if (!response.keepAlive())
        connection_.reset();
    result = response.status() == 200 ? HeartbeatResult { true, {} }
                                      : HeartbeatResult { false, "HTTP " + std::to_string(response.status()) };
    return true;
}

void HeartbeatClient::interrupt()
{
    waker_->wake();
}

} // namespace vantrel
