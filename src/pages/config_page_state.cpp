// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/config_page_state.h"

#include "agent/agent_service.h"

ConfigPageState::ConfigPageState(QObject *parent)
    : QObject(parent)
{ }

void ConfigPageState::setAgentService(AgentService *agentService)
{
    if (_agentService == agentService)
        return;
    _agentService = agentService;
    Q_EMIT agentServiceChanged();
}
