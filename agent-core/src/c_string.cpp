// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "c_string.h"

#include <cstdlib>
#include <cstring>

namespace vantrel {
namespace {
// Copies text into malloc'd, zero-terminated buffers and frees them again, with one static byte as
// the fallback.
char outOfMemory[1] = { '\0' };
} // namespace

char* toCString(std::string_view text) noexcept
{
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr)
        return outOfMemory;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void releaseCString(char* text) noexcept
{
    // Compares the pointer, not the content: an empty text that was allocated is still freed.
    if (text != outOfMemory)
        std::free(text);
}

} // namespace vantrel
