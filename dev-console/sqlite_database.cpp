// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "sqlite_database.h"

#include <sqlite3.h>

#include <stdexcept>

namespace vantrel::devconsole {

namespace {

// Wraps the SQLite C API so that handles are released by destructors and errors become exceptions.
// A statement is prepared, bound, stepped and then read by column; parameters count from 1 and
// columns from 0. The message comes from the connection's latest error, so a failure must be
// reported before another call is made on it.
[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, std::string_view sql)
    : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr) != SQLITE_OK)
        fail(db, "cannot prepare statement");
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

SqliteStatement &SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so callers may bind a temporary such as a
    // freshly computed hash.
    if (sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        fail(m_db, "cannot bind text");
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        fail(m_db, "cannot bind integer");
    return *this;
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // Also returns false, like a finished statement; only constraintFailed() tells the two apart.
    if (result == SQLITE_CONSTRAINT) {
        m_constraintFailed = true;
        return false;
    }
    fail(m_db, "statement failed");
}

std::string SqliteStatement::text(int column) const
{
    // A NULL column reads as empty text. The byte count is asked for after the text, so that it is
    // the length of the UTF-8 form, and it keeps embedded zero bytes.
    const auto *data = sqlite3_column_text(m_statement, column);
    if (!data)
        return {};
    return std::string(
        reinterpret_cast<const char *>(data), static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path &file)
{
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle. It has to be closed here, as the destructor
        // does not run when the constructor throws, and the message is copied first because it
        // belongs to the handle.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    // SQLite enforces foreign keys per connection and normally leaves them off; ON DELETE CASCADE
    // depends on this.
    execute("PRAGMA foreign_keys = ON");
}

SqliteDatabase::~SqliteDatabase()
{
    // Statements must be gone by now: sqlite3_close refuses while one is unfinalized.
    sqlite3_close(m_db);
}

void SqliteDatabase::execute(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("cannot run schema statement: " + message);
    }
}

} // namespace vantrel::devconsole
