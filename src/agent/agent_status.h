// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

class AgentService;

// What every view of the agent shows of it, derived from the service's two flags:
// stopped, connecting (running and not connected) or connected. No service counts
// as stopped.
enum class AgentStatus { Stopped, Connecting, Connected };

AgentStatus agentStatus(const AgentService *agent);
// "stopped", "connecting" or "connected", as views select their colours and icons.
QString agentStatusName(AgentStatus status);
// The state in words, as the user reads it.
QString agentStatusText(AgentStatus status);
