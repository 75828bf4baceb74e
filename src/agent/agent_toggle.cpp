// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/agent_toggle.h"

#include "agent/agent_service.h"
#include "common/json.h"

namespace AgentToggle {

namespace {

const QString configureFirst = QStringLiteral("请先配置服务器和令牌");

// An `error` of another type than text says nothing a user could read.
QString answerError(const Json &answer)
{
    const auto error = answer.find("error");
    if (error != answer.end() && error->is_string())
        return QString::fromStdString(error->get<std::string>());
    return {};
}

}

QCoro::Task<Outcome> toggle(QPointer<AgentService> agent)
{
    if (!agent)
        co_return Outcome {};
    if (agent->isRunning())
        co_return Outcome { .error = answerError(agent->stop()) };
    if (agent->config().server.isEmpty() || agent->config().token.isEmpty())
        co_return Outcome { .error = configureFirst, .needsConfiguration = true };
    const Json answer = co_await agent->start();
    co_return Outcome { .error = answerError(answer) };
}

}
