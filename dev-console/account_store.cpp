// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "account_store.h"

#include "secure_random.h"
#include "sqlite_database.h"

namespace vantrel::devconsole {

namespace {

// 30 days, 2592000 seconds.
constexpr std::int64_t kSessionSeconds = 30 * 24 * 60 * 60;
constexpr std::size_t kSessionTokenBytes = 32;
constexpr std::size_t kUserIdBytes = 16;

} // namespace

// Creates the tables only where they are missing, so it can run at every start on an existing
// database. The UNIQUE e-mail column is what create relies on to detect a taken address.
AccountStore::AccountStore(SqliteDatabase &db, PasswordHash hasher)
    : m_db(db)
    , m_hasher(hasher)
{
    const auto lock = m_db.lock();
    m_db.execute(R"sql(
        CREATE TABLE IF NOT EXISTS users (
            id TEXT PRIMARY KEY,
            email TEXT NOT NULL UNIQUE,
            name TEXT NOT NULL,
            password_hash TEXT NOT NULL,
            password_salt TEXT NOT NULL,
            password_iterations INTEGER NOT NULL,
            created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now'))
        );
        CREATE TABLE IF NOT EXISTS sessions (
            token_hash TEXT PRIMARY KEY,
            user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
            expires_at INTEGER NOT NULL
        );
    )sql");
}

std::optional<User> AccountStore::create(const std::string &email, const std::string &name, std::string_view password)
{
    // The slow hashing is done before the lock is taken, so other requests can use the database
    // meanwhile.
    const StoredPassword stored = m_hasher.make(password);
    User user { randomHex(kUserIdBytes), email, name };

    const auto lock = m_db.lock();
    auto insert = m_db.prepare("INSERT INTO users (id, email, name, password_hash, password_salt, "
                               "password_iterations) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.bind(1, user.id).bind(2, user.email).bind(3, user.name).bind(4, stored.hashHex);
    insert.bind(5, stored.saltHex).bind(6, std::int64_t { stored.iterations });
    insert.step();
    // The insert itself decides whether the address is taken. Looking first and inserting
    // afterwards would need both steps under one lock to keep two sign-ups apart.
    if (insert.constraintFailed())
        return std::nullopt;
    return user;
}

std::optional<User> AccountStore::findByEmail(const std::string &email)
{
    const auto lock = m_db.lock();
    auto select = m_db.prepare("SELECT id, email, name FROM users WHERE email = ?1");
    select.bind(1, email);
    if (!select.step())
        return std::nullopt;
    return User { select.text(0), select.text(1), select.text(2) };
}

std::optional<User> AccountStore::checkPassword(const std::string &email, std::string_view password)
{
    // Filled under the lock and used after it is released, so the row is copied out and the
    // statement is finished before the hashing.
    std::optional<User> user;
    StoredPassword stored;
    {
        const auto lock = m_db.lock();
        auto select = m_db.prepare("SELECT id, email, name, password_hash, password_salt, password_iterations "
                                   "FROM users WHERE email = ?1");
        select.bind(1, email);
        if (select.step()) {
            user = User { select.text(0), select.text(1), select.text(2) };
            // The salt comes first in StoredPassword but after the hash in the query, hence column
            // 4 before column 3.
            stored = { select.text(4), select.text(3), static_cast<int>(select.integer(5)) };
        }
    }
    // PBKDF2 runs outside the lock so one slow sign-in does not hold up the others.
    if (!user) {
        // The result is dropped on purpose: the call only spends the time that a check of a real
        // password would take.
        m_hasher.make(password);
        return std::nullopt;
    }
    if (!PasswordHash::verify(password, stored))
        return std::nullopt;
    return user;
}

std::string AccountStore::openSession(const std::string &userId, std::int64_t now)
{
    std::string token = randomHex(kSessionTokenBytes);
    const auto lock = m_db.lock();
    // Every new session first removes those that have run out, so the table does not keep them for
    // good.
    auto purge = m_db.prepare("DELETE FROM sessions WHERE expires_at <= ?1");
    purge.bind(1, now);
    purge.step();
    auto insert = m_db.prepare("INSERT INTO sessions (token_hash, user_id, expires_at) VALUES (?1, ?2, ?3)");
    // The raw token goes back to the caller and only its hash into the table. With now = 1000000
    // the session ends at 3592000.
    insert.bind(1, sha256Hex(token)).bind(2, userId).bind(3, now + kSessionSeconds);
    insert.step();
    return token;
}

std::optional<User> AccountStore::userForSession(std::string_view token, std::int64_t now)
{
    if (token.empty())
        return std::nullopt;
    const auto lock = m_db.lock();
    // A session whose expires_at equals `now` is already over, which matches the purge in
    // openSession. Using a session does not extend it.
    auto select = m_db.prepare("SELECT users.id, users.email, users.name FROM sessions "
                               "JOIN users ON users.id = sessions.user_id "
                               "WHERE sessions.token_hash = ?1 AND sessions.expires_at > ?2");
    select.bind(1, sha256Hex(token)).bind(2, now);
    if (!select.step())
        return std::nullopt;
    return User { select.text(0), select.text(1), select.text(2) };
}

} // namespace vantrel::devconsole
