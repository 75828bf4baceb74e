// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

namespace vantrel::devconsole {

struct StoredPassword {
    std::string saltHex;
    std::string hashHex;
    int iterations = 0;
};

// PBKDF2-HMAC-SHA256. The iteration count is a setting so tests can stay fast;
// each stored password keeps its own count, so changing it never locks anyone out.
class PasswordHash
{
public:
    static constexpr int kDefaultIterations = 100000;

    explicit PasswordHash(int iterations = kDefaultIterations);

    StoredPassword make(std::string_view password) const;
    static bool verify(std::string_view password, const StoredPassword &stored);

private:
    int m_iterations;
};

} // namespace vantrel::devconsole
