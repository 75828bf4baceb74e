// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/agent_answers.h"

#include "agent/agent_core_error.h"

#include <limits>

namespace AgentAnswers {

namespace {
// Reads fields out of the agent core's JSON answers. Missing and null fields count as absent for
// logs and offset, while a present value of the wrong type there throws instead of passing for
// empty. The pointer returned here points into the answer and lasts only as long as it does.
const Json *present(const Json &answer, const char *key)
{
    const auto found = answer.find(key);
    return found == answer.end() || found->is_null() ? nullptr : &*found;
}
}

bool succeeded(const Json &answer)
{
    // Only the key's presence counts, whatever its value.
    return answer.contains("status");
}

QString errorText(const Json &answer)
{
    const auto error = answer.find("error");
    if (error != answer.end() && error->is_string())
        return QString::fromStdString(error->get<std::string>());
    return {};
}

bool isTrue(const Json &answer, const char *key)
{
    const auto found = answer.find(key);
    // Compares JSON values, so 1 and "true" are not true.
    return found != answer.end() && *found == true;
}

QStringList logLines(const Json &answer)
{
    const Json *logs = present(answer, "logs");
    if (!logs)
        return {};
    if (!logs->is_array())
        throw AgentCoreAnswerError("代理核心库的日志应答中 logs 不是数组");
    QStringList lines;
    lines.reserve(qsizetype(logs->size()));
    for (const Json &line : *logs) {
        // One bad line rejects the whole answer; no partial list is returned.
        if (!line.is_string())
            throw AgentCoreAnswerError("代理核心库的日志应答中有非字符串的日志行");
        lines << QString::fromStdString(line.get_ref<const std::string &>());
    }
    return lines;
}

std::int64_t nextOffset(const Json &answer, std::int64_t current)
{
    const Json *offset = present(answer, "offset");
    if (!offset)
        return current;
    // nlohmann::json keeps large positive numbers unsigned, and 2^63 would turn negative when read
    // as int64.
    const bool tooLarge = offset->is_number_unsigned()
        && offset->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max());
    // A float is refused even when whole, such as 5.0.
    if (!offset->is_number_integer() || tooLarge)
        throw AgentCoreAnswerError("代理核心库的日志应答中 offset 不是整数");
    return offset->get<std::int64_t>();
}

}
