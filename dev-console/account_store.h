// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "password_hash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::devconsole {

class SqliteDatabase;

struct User {
    std::string id;
    std::string email;
    std::string name;
};

// Users and their browser sessions. E-mails handed in must already be normalized.
class AccountStore
{
public:
    AccountStore(SqliteDatabase &db, PasswordHash hasher);

    // nullopt when the e-mail is taken.
    std::optional<User> create(const std::string &email, const std::string &name, std::string_view password);
    std::optional<User> findByEmail(const std::string &email);
    // The same answer, and roughly the same time, for an unknown e-mail and a wrong password.
    std::optional<User> checkPassword(const std::string &email, std::string_view password);

    // Returns the cookie value; only its SHA-256 is kept.
    std::string openSession(const std::string &userId, std::int64_t now);
    std::optional<User> userForSession(std::string_view token, std::int64_t now);

private:
    SqliteDatabase &m_db;
    PasswordHash m_hasher;
};

} // namespace vantrel::devconsole
