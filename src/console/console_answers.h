// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/json.h"

#include <QString>

class HttpAnswer;

// How ApiService reads the console's answers once they have arrived: which status
// is a success, what a refusal says and which answers are broken. A refusal is an
// ApiException, a broken answer an AnswerError that names the request; nothing else
// leaves here.
namespace ConsoleAnswers {
// getSiteConfig: the object of a 200 answer; an empty one for any other status.
Json siteConfig(const HttpAnswer &answer);
// A sign-in, sign-up, code sign-in or code request named `request`: returns on
// 200 and throws otherwise, the console's own `message` when it sends one.
void checkAccepted(const HttpAnswer &answer, const QString &request);
// The object of a 200 answer to the local node group request; any other status is
// refused with the fixed text, its body unread.
Json nodeGroup(const HttpAnswer &answer);
// The agent token of the local node group; missing, null or not text is broken.
QString token(const Json &group);
}
