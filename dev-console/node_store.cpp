// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "node_store.h"

#include "secure_random.h"
#include "sqlite_database.h"

#include <nlohmann/json.hpp>

namespace vantrel::devconsole {

namespace {

// Keeps one group per account and one row per node in SQLite. A group is created the first time
// its account asks for it, its token later resolves back to the group id, and that id is what a
// heartbeat is stored under. Each method holds the database lock from its first statement to its
// last.
constexpr std::size_t kAgentTokenBytes = 32;
constexpr std::size_t kGroupIdBytes = 16;

} // namespace

NodeStore::NodeStore(SqliteDatabase &db)
    : m_db(db)
{
    // SQLite accepts the reference to users before that table exists, but it must be there by the
    // first insert, as foreign keys are enforced on this connection.
    const auto lock = m_db.lock();
    m_db.execute(R"sql(
        CREATE TABLE IF NOT EXISTS node_groups (
            id TEXT PRIMARY KEY,
            user_id TEXT NOT NULL UNIQUE REFERENCES users(id) ON DELETE CASCADE,
            agent_token TEXT NOT NULL,
            agent_token_hash TEXT NOT NULL UNIQUE
        );
        CREATE TABLE IF NOT EXISTS nodes (
            node_id TEXT PRIMARY KEY,
            group_id TEXT NOT NULL REFERENCES node_groups(id) ON DELETE CASCADE,
            connect_ip TEXT NOT NULL,
            version TEXT NOT NULL,
            last_seen INTEGER NOT NULL
        );
    )sql");
}

NodeGroup NodeStore::localGroupFor(const std::string &userId)
{
    // Held across select and insert, so two first requests for one account cannot both find
    // nothing and create two tokens. Declared before the statements, it is released after they are
    // finalized.
    const auto lock = m_db.lock();
    auto select = m_db.prepare("SELECT id, agent_token FROM node_groups WHERE user_id = ?1");
    select.bind(1, userId);
    if (select.step())
        return { select.text(0), select.text(1) };

    NodeGroup group { randomHex(kGroupIdBytes), randomHex(kAgentTokenBytes) };
    auto insert
        = m_db.prepare("INSERT INTO node_groups (id, user_id, agent_token, agent_token_hash) VALUES (?1, ?2, ?3, ?4)");
    insert.bind(1, group.id).bind(2, userId).bind(3, group.token).bind(4, sha256Hex(group.token));
    insert.step();
    return group;
}

std::optional<std::string> NodeStore::groupForToken(std::string_view token)
{
    // A request without a bearer token arrives here as an empty string and needs no query.
    if (token.empty())
        return std::nullopt;
    const auto lock = m_db.lock();
    // Looked up by hash so the index search leaks nothing about the token itself.
    auto select = m_db.prepare("SELECT id FROM node_groups WHERE agent_token_hash = ?1");
    select.bind(1, sha256Hex(token));
    if (!select.step())
        return std::nullopt;
    return select.text(0);
}

void NodeStore::recordHeartbeat(const std::string &groupId, const Heartbeat &beat, std::int64_t now)
{
    const std::string ips = nlohmann::json(beat.connectIps).dump();
    const auto lock = m_db.lock();
    // A known node id is updated in place, group included, so a node reporting with another
    // group's token moves to that group.
    auto upsert = m_db.prepare(
        "INSERT INTO nodes (node_id, group_id, connect_ip, version, last_seen) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(node_id) DO UPDATE SET group_id = excluded.group_id, connect_ip = excluded.connect_ip, "
        "version = excluded.version, last_seen = excluded.last_seen");
    upsert.bind(1, beat.nodeId).bind(2, groupId).bind(3, ips).bind(4, beat.version).bind(5, now);
    upsert.step();
}

} // namespace vantrel::devconsole
