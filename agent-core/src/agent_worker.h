// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent_config.h"
#include "heartbeat_client.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vantrel {

class LogRing;

// The one background thread of a running agent: sends heartbeats at the
// configured period while the console responds, and retries with a doubling,
// capped delay while it does not.
class AgentWorker {
public:
    AgentWorker(AgentConfig config, LogRing& log);
    ~AgentWorker();
    AgentWorker(const AgentWorker&) = delete;
    AgentWorker& operator=(const AgentWorker&) = delete;

    void start();
    // Ends the thread promptly, even in the middle of a request, and joins it.
    void stop();

    bool alive() const { return alive_.load(); }
    bool connected() const { return connected_.load(); }

private:
    void run() noexcept;
    void heartbeatLoop();
    // False when a stop was requested before the delay ran out.
    bool sleepUnlessStopped(std::chrono::milliseconds delay);

    const AgentConfig config_;
    LogRing& log_;
    const std::string body_;
    std::atomic<bool> stopRequested_ { false };
    std::atomic<bool> alive_ { false };
    std::atomic<bool> connected_ { false };
    std::mutex sleepMutex_;
    std::condition_variable wake_;
    HeartbeatClient client_;
    std::thread thread_;
};

} // namespace vantrel
