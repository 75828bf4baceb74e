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
    // The log's first line gets firstLogPosition: 0 in the library, near 2^31 or
    // 2^32 in the builds that test offsets past 32 bits.
    explicit Agent(std::uint64_t firstLogPosition = 0);
    ~Agent();
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    nlohmann::ordered_json start(std::string_view configJson);
    nlohmann::ordered_json stop();
    nlohmann::ordered_json status() const;
    // offsetBits: the low 32 bits of a log position (see LogRing::read).
    nlohmann::ordered_json logs(std::uint32_t offsetBits) const;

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
