// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The reference agent core's log as GetLogs reads it: lines appended and pages read
// at any 32-bit offset, from a first position of 0 or just below 2^31 or 2^32. Input:
// one byte choosing the first position, one the ring's size, then operations: a byte
// below 0x80 appends its low four bits plus one lines; 0x80 to 0xBF reads on from the offset
// last handed out; from 0xC0 on reads at the next four bytes as an offset. The low
// bits of a read choose its page size.
#include "fuzz_input.h"
#include "fuzz_target.h"
#include "log_ring.h"

#include <array>
#include <string>

namespace {

// Each line's message is its own position, so a page shows which lines it holds.
std::uint64_t positionOf(const std::string &line)
{
    return std::stoull(line.substr(line.rfind(' ') + 1));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static constexpr std::array<std::uint64_t, 4> firstPositions { 0, 2147483645, 4294967293, (1ULL << 40) - 3 };
    FuzzInput input(data, size);
    const std::uint64_t first = firstPositions[input.byte() % firstPositions.size()];
    const std::size_t capacity = input.byte() % 24 + 1;
    vantrel::LogRing ring(capacity, first);

    std::uint64_t next = first;
    std::uint64_t handedOut = first;
    while (!input.atEnd()) {
        const std::uint8_t operation = input.byte();
        if (operation < 0x80) {
            for (int i = 0; i <= operation % 16; ++i)
                ring.append(std::to_string(next++));
            continue;
        }
        const bool resume = operation < 0xC0;
        std::uint32_t offset = static_cast<std::uint32_t>(handedOut);
        if (!resume) {
            offset = 0;
            for (int i = 0; i < 4; ++i)
                offset = offset << 8 | input.byte();
        }
        const std::size_t maxLines = operation % 8 + 1;
        const vantrel::LogRing::Page page = ring.read(offset, maxLines);

        const std::uint64_t oldest = next - std::min<std::uint64_t>(next - first, capacity);
        FUZZ_CHECK(page.lines.size() <= maxLines);
        FUZZ_CHECK(page.next <= next);
        // Consecutive lines still in the ring, and the offset right after the last.
        const std::uint64_t pageStart = page.next - page.lines.size();
        FUZZ_CHECK(page.lines.empty() ? page.next == next : pageStart >= oldest);
        for (std::size_t i = 0; i < page.lines.size(); ++i)
            FUZZ_CHECK(positionOf(page.lines[i]) == pageStart + i);
        // The low bits of what was handed out find the same place again: no line is
        // repeated or skipped unless the ring has dropped it.
        if (resume)
            FUZZ_CHECK(page.lines.empty() || pageStart == std::max(handedOut, oldest));
        handedOut = page.next;
    }
    return 0;
}
