// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string_view>

namespace vantrel {

// Copies text into a buffer the caller releases with releaseCString. Never
// returns null: when memory runs out it returns a shared static empty string
// that releaseCString recognises and leaves alone.
char* toCString(std::string_view text) noexcept;
void releaseCString(char* text) noexcept;

} // namespace vantrel
