// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Thread-safe bounded log. Every line gets the next position, which never
// resets, so a reader can resume from the offset it was last given.
class LogRing {
public:
    struct Page {
        std::vector<std::string> lines;
        std::uint64_t next = 0;
    };

    // A line longer than this, in bytes with its timestamp, is cut short.
    static constexpr std::size_t kMaxLineBytes = 1024;

    // firstPosition is 0 in the library; tests start it near 2^31 or 2^32.
    explicit LogRing(std::size_t capacity, std::uint64_t firstPosition = 0);

    // Stores the message prefixed with the local time.
    void append(std::string_view message);

    // Callers pass only the low 32 bits of a position (GetLogs takes an int32_t).
    // They stand for the position with those bits nearest the next one, within
    // 2^31 either side: the ring is far smaller, so every offset once handed out
    // is found again, across 2^31 and 2^32. Lines from there on, oldest first, at
    // most maxLines; a position below the oldest kept line starts at the oldest.
    Page read(std::uint32_t offsetBits, std::size_t maxLines) const;

private:
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
    std::uint64_t next_;
    std::size_t capacity_;
};

} // namespace vantrel
