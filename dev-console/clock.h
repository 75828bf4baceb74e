// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace vantrel::devconsole {

// Injected so tests can move time forward instead of waiting for it.
using Clock = std::function<std::chrono::system_clock::time_point()>;

inline std::int64_t unixSeconds(std::chrono::system_clock::time_point when)
{
    return std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
}

} // namespace vantrel::devconsole
