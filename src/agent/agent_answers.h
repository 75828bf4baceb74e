// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/json.h"

#include <QStringList>

#include <cstdint>

// Reading the keys of the agent core's JSON answers. A key of the wrong type throws
// AgentCoreAnswerError; a missing key counts as absent.
namespace AgentAnswers {
// StartAgent / StopAgent: success is the presence of `status`, whatever its value.
bool succeeded(const Json &answer);
// StartAgent / StopAgent: the `error` text, empty when absent or not text (which
// says nothing a user could read).
QString errorText(const Json &answer);
// Only the JSON value true counts; absent or anything else is false.
bool isTrue(const Json &answer, const char *key);
// GetLogs: `logs`, absent or null giving none; every element must be a string.
QStringList logLines(const Json &answer);
// GetLogs: `offset` when present and not null (a JSON integer), else the current one.
std::int64_t nextOffset(const Json &answer, std::int64_t current);
}
