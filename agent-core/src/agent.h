// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "log_ring.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

namespace vantrel {

class AgentWorker;

// The process-wide agent behind the C interface: at most one worker, and the
// log that outlives every start and stop.
class Agent {
public:
    Agent();
    ~Agent();
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    nlohmann::ordered_json start(std::string_view configJson);
    nlohmann::ordered_json stop();
    nlohmann::ordered_json status() const;
    nlohmann::ordered_json logs(std::int64_t offset) const;

private:
    // Takes the worker out of the shared state, so status readers are never
    // held up by the join that follows.
    std::unique_ptr<AgentWorker> takeWorker();

    // Held for a whole start or stop, so a new worker never starts while the
    // previous one is still being joined.
    std::mutex lifecycle_;
    mutable std::mutex state_;
    std::unique_ptr<AgentWorker> worker_;
    LogRing log_;
};

} // namespace vantrel
