// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent.h"

#include "agent_config.h"
#include "agent_worker.h"

namespace vantrel {
namespace {

constexpr std::size_t kLogCapacity = 2000;
constexpr std::size_t kLogPageSize = 500;

nlohmann::ordered_json error(const std::string& message)
{
    return { { "error", message } };
}

} // namespace

Agent::Agent()
    : log_(kLogCapacity)
{ }

Agent::~Agent()
{
    // Joined here so a library unload never leaves a thread running its code.
    takeWorker().reset();
}

nlohmann::ordered_json Agent::start(std::string_view configJson)
{
    AgentConfig config;
    try {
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

    const std::string summary = "代理已启动（节点 " + config.nodeId + "，服务器 " + config.server + "）";
    auto worker = std::make_unique<AgentWorker>(std::move(config), log_);
    log_.append(summary);
    worker->start();

    const std::lock_guard state(state_);
    worker_ = std::move(worker);
    return { { "status", "started" } };
}

nlohmann::ordered_json Agent::stop()
{
    const std::lock_guard lifecycle(lifecycle_);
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

nlohmann::ordered_json Agent::logs(std::int64_t offset) const
{
    LogRing::Page page = log_.read(offset, kLogPageSize);
    return { { "logs", std::move(page.lines) }, { "offset", page.next } };
}

std::unique_ptr<AgentWorker> Agent::takeWorker()
{
    const std::lock_guard state(state_);
    return std::move(worker_);
}

} // namespace vantrel
