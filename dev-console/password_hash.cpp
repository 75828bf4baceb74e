// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "password_hash.h"

#include "secure_random.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace vantrel::devconsole {

namespace {

// Turns a password into a salted PBKDF2 hash and checks a password by deriving the hash again from
// the stored salt and count. Salt and hash travel as hex text, so the salt is decoded before each
// derivation. A new salt length leaves old records usable, since each is decoded at its own
// length; a new hash length would make every old comparison fail.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Gives an empty result for an odd length or a non-hex character, so callers can treat empty as
// malformed. "4f" becomes 4 << 4 | 15, which is 79.
std::vector<unsigned char> fromHex(std::string_view hex)
{
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::vector<unsigned char> bytes;
    if (hex.size() % 2 != 0)
        return bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            return {};
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return bytes;
}

std::string derive(std::string_view password, const std::vector<unsigned char> &salt, int iterations)
{
    // 32 bytes is exactly one SHA-256 output, so PBKDF2 runs its iterations for a single block.
    std::array<unsigned char, kHashBytes> out {};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
            static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()), out.data())
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return toHex(out.data(), out.size());
}

} // namespace

PasswordHash::PasswordHash(int iterations)
    : m_iterations(iterations)
{
    if (iterations < 1)
        throw std::invalid_argument("PBKDF2 iteration count must be positive");
}

StoredPassword PasswordHash::make(std::string_view password) const
{
    StoredPassword stored;
    stored.saltHex = randomHex(kSaltBytes);
    stored.iterations = m_iterations;
    stored.hashHex = derive(password, fromHex(stored.saltHex), m_iterations);
    return stored;
}

// Static because the count comes from the stored record, not from the instance's setting.
bool PasswordHash::verify(std::string_view password, const StoredPassword &stored)
{
    const auto salt = fromHex(stored.saltHex);
    // A damaged record counts as a failed match instead of raising an error.
    if (salt.empty() || stored.iterations < 1)
        return false;
    // Compares hex text, and derive writes lowercase, so stored hashes must be lowercase too,
    // although the salt may be in either case.
    return constantTimeEquals(derive(password, salt, stored.iterations), stored.hashHex);
}

} // namespace vantrel::devconsole
