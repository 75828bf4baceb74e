// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/json.h"

#include <QString>
#include <QStringList>

// The agent's configuration as the agent core library receives it.
struct AgentConfig {
    QString server;
    QString token;
    QString nodeId;
    QStringList connectIp;
    bool debug = false;

    // Keys in the order the library expects: server, token, node_id, connect_ip, debug.
    Json toJson() const;
};
