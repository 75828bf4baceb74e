// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::devconsole {

class SqliteDatabase;

// Six-digit sign-in codes: one live code per e-mail, valid five minutes, single
// use, void after five wrong tries.
class OtpCodes
{
public:
    static constexpr std::int64_t kLifetimeSeconds = 5 * 60;
    static constexpr int kMaxTries = 5;

    enum class Check { Accepted, Wrong, Expired, Used, TooManyTries, Missing };

    explicit OtpCodes(SqliteDatabase &db);

    // Replaces any earlier code for the e-mail.
    std::string issue(const std::string &email, std::int64_t now);
    Check check(const std::string &email, std::string_view code, std::int64_t now);

private:
    SqliteDatabase &m_db;
};

} // namespace vantrel::devconsole
