// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "log_ring.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace vantrel {
namespace {

// Keeps the newest log lines in a deque under a mutex. next_ is the position after the newest
// line, so the oldest kept one is at next_ - lines_.size(). append stamps and caps a line before
// taking the lock; read rebuilds a full position from 32 bits and copies lines out.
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

// Cut at a character boundary, so the line stays valid UTF-8, and marked as cut.
void capLength(std::string& line)
{
    static constexpr std::string_view kEllipsis = "…";
    if (line.size() <= LogRing::kMaxLineBytes)
        return;
    std::size_t end = LogRing::kMaxLineBytes - kEllipsis.size();
    // Bytes of the form 10xxxxxx continue a character, so this backs up to its first byte and the
    // resize drops it whole.
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    line.resize(end);
    line += kEllipsis;
}

} // namespace

LogRing::LogRing(std::size_t capacity, std::uint64_t firstPosition)
    : next_(firstPosition)
    , capacity_(std::max<std::size_t>(capacity, 1))
{ }

void LogRing::append(std::string_view message)
{
    std::string line = localTimestamp();
    line += ' ';
    // A message cut here still exceeds the cap once stamped, so capLength marks it.
    line += message.substr(0, kMaxLineBytes);
    capLength(line);

    const std::lock_guard lock(mutex_);
    if (lines_.size() == capacity_)
        lines_.pop_front();
    lines_.push_back(std::move(line));
    ++next_;
}

LogRing::Page LogRing::read(std::uint32_t offsetBits, std::size_t maxLines) const
{
    const std::lock_guard lock(mutex_);
    Page page;
    page.next = next_;
    // The offset's distance from the next position, as a signed 32-bit difference.
    const auto ahead = static_cast<std::int32_t>(offsetBits - static_cast<std::uint32_t>(next_));
    // With next_ at 2^32 + 5, offset 3 gives -2, meaning two lines back. Offsets at or past the
    // end get an empty page.
    if (ahead >= 0)
        return page;
    // Widened before negating, since -2^31 has no positive 32-bit counterpart.
    const auto behind = static_cast<std::uint64_t>(-static_cast<std::int64_t>(ahead));
    const std::uint64_t oldest = next_ - lines_.size();
    // With next_ 10 and 4 lines kept, oldest is 6: offset 7 starts at 7, offset 2 at 6.
    const std::uint64_t first = behind >= lines_.size() ? oldest : next_ - behind;
    const std::uint64_t count = std::min<std::uint64_t>(next_ - first, maxLines);
    const auto begin = lines_.begin() + static_cast<std::ptrdiff_t>(first - oldest);
    page.lines.assign(begin, begin + static_cast<std::ptrdiff_t>(count));
    page.next = first + count;
    return page;
}

} // namespace vantrel
