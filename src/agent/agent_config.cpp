// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/agent_config.h"

// Builds the object that AgentService::start() hands to the core, with each QString as UTF-8; an
// empty connectIp still gives an array, not null.
Json AgentConfig::toJson() const
{
    Json addresses = Json::array();
    for (const QString &address : connectIp)
        addresses.push_back(address.toStdString());
    return Json {
        { "server", server.toStdString() },
        { "token", token.toStdString() },
        { "node_id", nodeId.toStdString() },
        { "connect_ip", std::move(addresses) },
        { "debug", debug },
    };
}
