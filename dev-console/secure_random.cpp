// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "secure_random.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vantrel::devconsole {

namespace {

// Supplies random text, hex encoding, hashing and comparison on top of OpenSSL. Random bytes all
// come through one helper that throws on failure, so no caller goes on with an unfilled buffer.
// Bytes become text either as hex or, for codes, by reduction to a decimal range.
void fillRandom(unsigned char *data, std::size_t size)
{
    if (RAND_bytes(data, static_cast<int>(size)) != 1)
        throw std::runtime_error("secure random source unavailable");
}

} // namespace

std::string toHex(const unsigned char *data, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    // High nibble first, so 0x4f becomes "4f" and the text is twice as long as the data.
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 0x0f]);
    }
    return text;
}

std::string randomHex(std::size_t byteCount)
{
    std::vector<unsigned char> bytes(byteCount);
    fillRandom(bytes.data(), bytes.size());
    return toHex(bytes.data(), bytes.size());
}

std::string randomDigits(int digitCount)
{
    std::uint64_t range = 1;
    for (int i = 0; i < digitCount; ++i)
        range *= 10;
    // Rejection sampling: values at or above the last whole multiple of `range`
    // would make the low codes more likely than the high ones.
    constexpr std::uint64_t space = std::uint64_t { 1 } << 32;
    // For six digits, 2^32 % 1000000 is 967296, so limit is 4294000000 and draws from there up are
    // thrown away. digitCount must stay at 9 or below: 10^10 exceeds 2^32, which would make limit
    // 0 and let no draw through.
    const std::uint64_t limit = space - space % range;
    std::uint64_t value = 0;
    do {
        unsigned char bytes[4];
        fillRandom(bytes, sizeof bytes);
        value = (std::uint64_t { bytes[0] } << 24) | (std::uint64_t { bytes[1] } << 16)
            | (std::uint64_t { bytes[2] } << 8) | std::uint64_t { bytes[3] };
    } while (value >= limit);
    value %= range;

    std::string code(static_cast<std::size_t>(digitCount), '0');
    // Fills from the right over a string of zeros, so 42 with six digits gives "000042".
    for (int i = digitCount - 1; i >= 0; --i) {
        code[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return code;
}

std::string sha256Hex(std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    // The buffer fits the largest digest; only the 32 bytes written are encoded, giving 64
    // characters.
    return toHex(digest, size);
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    // The length test must come first, because CRYPTO_memcmp reads a.size() bytes from both texts.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace vantrel::devconsole
