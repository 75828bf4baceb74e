// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "otp_codes.h"

#include "secure_random.h"
#include "sqlite_database.h"

namespace vantrel::devconsole {

// Stores one row per e-mail and judges codes against it. Issuing overwrites the row, which also
// resets its try count and used flag; checking walks through the reasons for refusal, then either
// counts a wrong try or marks the code used. Callers pass the time in, in seconds.
OtpCodes::OtpCodes(SqliteDatabase &db)
    : m_db(db)
{
    const auto lock = m_db.lock();
    m_db.execute(R"sql(
        CREATE TABLE IF NOT EXISTS otp_codes (
            email TEXT PRIMARY KEY,
            code TEXT NOT NULL,
            expires_at INTEGER NOT NULL,
            tries INTEGER NOT NULL DEFAULT 0,
            used INTEGER NOT NULL DEFAULT 0
        );
    )sql");
}

std::string OtpCodes::issue(const std::string &email, std::int64_t now)
{
    std::string code = randomDigits(6);
    const auto lock = m_db.lock();
    auto upsert = m_db.prepare("INSERT OR REPLACE INTO otp_codes (email, code, expires_at, tries, used) "
                               "VALUES (?1, ?2, ?3, 0, 0)");
    upsert.bind(1, email).bind(2, code).bind(3, now + kLifetimeSeconds);
    upsert.step();
    return code;
}

OtpCodes::Check OtpCodes::check(const std::string &email, std::string_view code, std::int64_t now)
{
    // Reading the row and updating it happen under one lock, so two simultaneous checks cannot
    // both accept the same code.
    const auto lock = m_db.lock();
    auto select = m_db.prepare("SELECT code, expires_at, tries, used FROM otp_codes WHERE email = ?1");
    select.bind(1, email);
    if (!select.step())
        return Check::Missing;
    if (select.integer(3) != 0)
        return Check::Used;
    // Tested before the code is compared, so even the right code is refused once the tries are
    // spent.
    if (select.integer(2) >= kMaxTries)
        return Check::TooManyTries;
    // The end is exclusive: a code issued at 1000 expires at 1300, so 1299 still passes and 1300
    // does not.
    if (now >= select.integer(1))
        return Check::Expired;

    if (!constantTimeEquals(select.text(0), code)) {
        auto count = m_db.prepare("UPDATE otp_codes SET tries = tries + 1 WHERE email = ?1");
        count.bind(1, email);
        count.step();
        // The selected row still holds the count from before the update, hence the + 1: with 4
        // stored, this wrong try is the fifth and already reports TooManyTries.
        return select.integer(2) + 1 >= kMaxTries ? Check::TooManyTries : Check::Wrong;
    }
    auto consume = m_db.prepare("UPDATE otp_codes SET used = 1 WHERE email = ?1");
    consume.bind(1, email);
    consume.step();
    return Check::Accepted;
}

} // namespace vantrel::devconsole
