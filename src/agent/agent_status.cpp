// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/agent_status.h"

#include "agent/agent_service.h"

// Reduces the service's two flags to one state, which the functions below turn into a fixed key
// for views or a text for the user. Running is tested first, so connected matters only for a
// running agent.
AgentStatus agentStatus(const AgentService *agent)
{
    // A connected flag left on by a stopped agent still reads as stopped.
    if (!agent || !agent->isRunning())
        return AgentStatus::Stopped;
    return agent->isConnected() ? AgentStatus::Connected : AgentStatus::Connecting;
}

QString agentStatusName(AgentStatus status)
{
    // Without a default label, compilers can warn when a new enumerator is not handled here.
    switch (status) {
    case AgentStatus::Connecting:
        return QStringLiteral("connecting");
    case AgentStatus::Connected:
        return QStringLiteral("connected");
    case AgentStatus::Stopped:
        break;
    }
    return QStringLiteral("stopped");
}

QString agentStatusText(AgentStatus status)
{
    switch (status) {
    case AgentStatus::Connecting:
        return QStringLiteral("连接中...");
    case AgentStatus::Connected:
        return QStringLiteral("已连接");
    case AgentStatus::Stopped:
        break;
    }
    return QStringLiteral("未连接");
}
