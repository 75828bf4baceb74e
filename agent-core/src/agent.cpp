// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent.h"

#include "agent_config.h"
#include "agent_worker.h"

#include <system_error>

namespace vantrel {
namespace {

// Keeps at most one worker and answers each request with a JSON object. A start parses the
// configuration, clears out an ended worker and publishes the new one once its thread is launched;
// a stop takes the worker out and joins it outside the state lock. Both lock lifecycle_ first and
// state_ second, while status needs only state_ and so answers even during a join.
constexpr std::size_t kLogCapacity = 2000;
constexpr std::size_t kLogPageSize = 500;

nlohmann::ordered_json error(const std::string& message)
{
    return { { "error", message } };
}

} // namespace

Agent::Agent(std::uint64_t firstLogPosition)
    : log_(kLogCapacity, firstLogPosition)
{ }

// The worker writes to log_, which is declared after worker_ and so destroyed before it; emptying
// worker_ first keeps the log alive until the thread has ended.
Agent::~Agent()
{
    // Joined here so a library unload never leaves a thread running its code.
    takeWorker().reset();
}

nlohmann::ordered_json Agent::start(std::string_view configJson)
{
    AgentConfig config;
    try {
        // Parsed before any lock is taken, so an invalid text leaves a running worker untouched.
        config = parseAgentConfig(configJson);
    } catch (const ConfigError& invalid) {
        return error(invalid.what());
    }

    const std::lock_guard lifecycle(lifecycle_);
    {
        const std::lock_guard state(state_);
        if (worker_ && worker_->alive())
            return error("代理已在运行");
    }
    // A worker that ended on its own has already left its thread; joining is immediate.
    takeWorker().reset();

    auto worker = std::make_unique<AgentWorker>(std::move(config), log_);
    try {
        worker->start();
    } catch (const std::system_error&) {
        return error("无法启动代理：系统无法创建线程");
    }

    const std::lock_guard state(state_);
    worker_ = std::move(worker);
    return { { "status", "started" } };
}

nlohmann::ordered_json Agent::stop()
{
    const std::lock_guard lifecycle(lifecycle_);
    // An ended worker is removed here too, although the answer is then an error.
    std::unique_ptr<AgentWorker> worker = takeWorker();
    if (!worker || !worker->alive())
        return error("代理未在运行");
    worker->stop();
    log_.append("代理已停止");
    return { { "status", "stopped" } };
}

nlohmann::ordered_json Agent::status() const
{
    const std::lock_guard state(state_);
    const bool running = worker_ && worker_->alive();
    return { { "running", running }, { "connected", running && worker_->connected() } };
}

nlohmann::ordered_json Agent::logs(std::uint32_t offsetBits) const
{
    LogRing::Page page = log_.read(offsetBits, kLogPageSize);
    return { { "logs", std::move(page.lines) }, { "offset", page.next } };
}

std::unique_ptr<AgentWorker> Agent::takeWorker()
{
    const std::lock_guard state(state_);
    return std::move(worker_);
}

} // namespace vantrel
