// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::devconsole {

class SqliteDatabase;

struct NodeGroup {
    std::string id;
    std::string token;
};

struct Heartbeat {
    std::string nodeId;
    std::vector<std::string> connectIps;
    std::string version;
};

// The local node group of each account, its agent token and the nodes seen with it.
// The token is kept in clear because the app is handed the same one every time.
class NodeStore
{
public:
    explicit NodeStore(SqliteDatabase &db);

    // Created on first use, then the same group and token forever.
    NodeGroup localGroupFor(const std::string &userId);
    // The group id an agent token belongs to.
    std::optional<std::string> groupForToken(std::string_view token);
    void recordHeartbeat(const std::string &groupId, const Heartbeat &beat, std::int64_t now);

private:
    SqliteDatabase &m_db;
};

} // namespace vantrel::devconsole
