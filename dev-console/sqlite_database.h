// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vantrel::devconsole {

// One prepared statement; values only ever reach SQL through bind().
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    SqliteStatement &bind(int index, std::string_view text);
    SqliteStatement &bind(int index, std::int64_t value);

    // True while a row is available; throws on errors other than a constraint
    // violation, which is reported through constraintFailed().
    bool step();
    bool constraintFailed() const { return m_constraintFailed; }

    std::string text(int column) const;
    std::int64_t integer(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    bool m_constraintFailed = false;
};

// The connection is shared by httplib's worker threads: every store takes
// lock() for the whole of one operation.
class SqliteDatabase
{
public:
    explicit SqliteDatabase(const std::filesystem::path &file);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }

    // For fixed schema text only, never for values.
    void execute(const char *sql);
    SqliteStatement prepare(std::string_view sql) { return SqliteStatement(m_db, sql); }

private:
    sqlite3 *m_db = nullptr;
    std::mutex m_mutex;
};

} // namespace vantrel::devconsole
