// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::devconsole {

// Hex text of `byteCount` bytes from OpenSSL's CSPRNG. Throws std::runtime_error
// when the generator cannot be seeded.
std::string randomHex(std::size_t byteCount);

// A decimal code of `digitCount` digits (leading zeros kept), uniformly drawn.
std::string randomDigits(int digitCount);

std::string sha256Hex(std::string_view data);

// Compares without leaking through timing where the two texts differ; only the
// length is allowed to show, and it is never secret here.
bool constantTimeEquals(std::string_view a, std::string_view b);

std::string toHex(const unsigned char *data, std::size_t size);

} // namespace vantrel::devconsole
