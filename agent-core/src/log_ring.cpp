// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "log_ring.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace vantrel {
namespace {

std::string localTimestamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local {};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, size);
}

} // namespace

LogRing::LogRing(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1))
{ }

void LogRing::append(std::string_view message)
{
    std::string line = localTimestamp();
    line += ' ';
    line += message;

    const std::lock_guard lock(mutex_);
    if (lines_.size() == capacity_)
        lines_.pop_front();
    lines_.push_back(std::move(line));
    ++next_;
}

LogRing::Page LogRing::read(std::int64_t offset, std::size_t maxLines) const
{
    const std::lock_guard lock(mutex_);
    const std::uint64_t oldest = next_ - lines_.size();
    const std::uint64_t first
        = offset < 0 ? oldest : std::max<std::uint64_t>(oldest, static_cast<std::uint64_t>(offset));

    Page page;
    if (first >= next_) {
        page.next = next_;
        return page;
    }
    const std::uint64_t count = std::min<std::uint64_t>(next_ - first, maxLines);
    const auto begin = lines_.begin() + static_cast<std::ptrdiff_t>(first - oldest);
    page.lines.assign(begin, begin + static_cast<std::ptrdiff_t>(count));
    page.next = first + count;
    return page;
}

} // namespace vantrel
