// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_worker.h"

#include "agent_version.h"
#include "json_text.h"
#include "log_ring.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {
namespace {

// Runs the heartbeat thread from launch to join. The request body is built once in the
// constructor; the loop then sends it, updates the connection state and log, and waits for a time
// that depends on the result. A stop raises stopRequested_, which the loop, the wait and the
// client share, then wakes the wait and the client before joining. The state flags are atomic, so
// other threads read them without a lock.
std::string heartbeatBody(const AgentConfig& config)
{
    // ordered_json keeps the keys in the order the console documents.
    const nlohmann::ordered_json body = {
        { "node_id", config.nodeId },
        { "connect_ip", config.connectIps },
        { "version", kAgentVersion },
    };
    return compactJson(body);
}

// "1", "30", "0.25": whole seconds stay integers.
std::string secondsText(std::chrono::milliseconds delay)
{
    const auto ms = delay.count();
    std::string text = std::to_string(ms / 1000);
    if (const auto fraction = ms % 1000; fraction != 0) {
        // Adding 1000 keeps leading zeros: 1050 ms has fraction 50, giving "1050", then "050",
        // then "05", so the text is "1.05".
        std::string digits = std::to_string(1000 + fraction).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += '.' + digits;
    }
    return text;
}

} // namespace

AgentWorker::AgentWorker(AgentConfig config, LogRing& log)
    : config_(std::move(config))
    , log_(log)
    , body_(heartbeatBody(config_))
    , client_(serverWithoutUserInfo(config_.server) + "/api/node/heartbeat", config_.token,
          HeartbeatLimits { config_.connectTimeout, config_.requestTimeout }, stopRequested_)
{ }

AgentWorker::~AgentWorker()
{
    stop();
}

void AgentWorker::start()
{
    // Set before the thread exists; set afterwards, it could overwrite the false left by a run
    // that has already ended.
    alive_ = true;
    try {
        thread_ = std::thread(&AgentWorker::run, this);
    } catch (...) {
        alive_ = false;
        throw;
    }
}

void AgentWorker::stop()
{
    {
        // Without the mutex, the flag could change between the sleeper's test and its wait, and
        // the notification would be lost.
        const std::lock_guard lock(sleepMutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    client_.interrupt();
    // False after the first join, so the destructor can call stop again.
    if (thread_.joinable())
        thread_.join();
}

void AgentWorker::run() noexcept
{
    try {
        // Logged from here, so the log never says started when no thread runs,
        // and this line comes before any other of this run.
        log_.append("代理已启动（节点 " + config_.nodeId + "，服务器 " + serverWithoutUserInfo(config_.server) + "）");
        heartbeatLoop();
    } catch (const std::exception& error) {
        log_.append(std::string("代理异常退出：") + error.what());
    } catch (...) {
        log_.append("代理异常退出");
    }
    connected_ = false;
    alive_ = false;
}

void AgentWorker::heartbeatLoop()
{
    auto retryDelay = config_.retryInitial;
    while (!stopRequested_.load()) {
        const HeartbeatResult result = client_.send(body_);
        if (stopRequested_.load()) {
            if (!result.accepted)
                log_.append("停止代理，已中止进行中的心跳");
            return;
        }

        std::chrono::milliseconds delay;
        if (result.accepted) {
            // exchange returns the old value, so the connected line appears once per connection
            // and again after a failure.
            if (!connected_.exchange(true))
                log_.append("已连接到控制台");
            else if (config_.debug)
                log_.append("心跳成功");
            retryDelay = config_.retryInitial;
            delay = config_.heartbeatInterval;
        } else {
            connected_ = false;
            log_.append("连接失败，" + secondsText(retryDelay) + " 秒后重试：" + result.failure);
            delay = retryDelay;
            // With the defaults, successive failures wait 1, 2, 4, 8, 16 and then 30 seconds; a
            // success starts over at 1.
            retryDelay = std::min(retryDelay * 2, config_.retryMax);
        }
        if (!sleepUnlessStopped(delay))
            return;
    }
}

bool AgentWorker::sleepUnlessStopped(std::chrono::milliseconds delay)
{
    std::unique_lock lock(sleepMutex_);
    // wait_for returns the predicate's value, so a stop already requested ends the wait at once
    // and a spurious wakeup does not.
    return !wake_.wait_for(lock, delay, [this] { return stopRequested_.load(); });
}

} // namespace vantrel
