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

// Thread-safe bounded log. Every line gets the next sequence number, which
// never resets, so a reader can resume from the offset it was last given.
class LogRing {
public:
    struct Page {
        std::vector<std::string> lines;
        std::uint64_t next = 0;
    };

    explicit LogRing(std::size_t capacity);

    // Stores the message prefixed with the local time.
    void append(std::string_view message);

    // Lines with sequence >= offset, oldest first, at most maxLines. An offset
    // below the oldest kept line (or negative) starts at the oldest one.
    Page read(std::int64_t offset, std::size_t maxLines) const;

private:
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
    std::uint64_t next_ = 0;
    std::size_t capacity_;
};

} // namespace vantrel
