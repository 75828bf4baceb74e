// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/agent_toggle.h"

#include "agent/agent_answers.h"
#include "agent/agent_service.h"
#include "common/json.h"

namespace AgentToggle {

namespace {

const QString configureFirst = QStringLiteral("请先配置服务器和令牌");

}

QCoro::Task<Outcome> toggle(QPointer<AgentService> agent)
{
    if (!agent)
        co_return Outcome {};
    if (agent->isRunning())
        co_return Outcome { .error = AgentAnswers::errorText(agent->stop()) };
    // Right after a sign-in the configuration is still being read: the start waits
    // for the new account's token rather than going out with the old one or none.
    const QString notReady = co_await agent->readyToStart();
    if (!agent)
        co_return Outcome {};
    if (!notReady.isEmpty())
        co_return Outcome { .error = notReady };
    if (agent->config().server.isEmpty() || agent->config().token.isEmpty())
        co_return Outcome { .error = configureFirst, .needsConfiguration = true };
    const Json answer = co_await agent->start();
    co_return Outcome { .error = AgentAnswers::errorText(answer) };
}

}
