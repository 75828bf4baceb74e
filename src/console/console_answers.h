// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/json.h"

#include <QString>

class HttpResponse;

// How ApiService reads the console's responses once they have arrived: which status
// is a success, what a refusal says and which responses are broken. A refusal is an
// ApiException, a broken response an AnswerError that names the request; nothing else
// leaves here.
namespace ConsoleAnswers {
// getSiteConfig: the object of a 200 response; an empty one for any other status.
Json siteConfig(const HttpResponse &response);
// A sign-in, sign-up, code sign-in or code request named `request`: returns on
// 200 and throws otherwise, the console's own `message` when it sends one.
void checkAccepted(const HttpResponse &response, const QString &request);
// The object of a 200 response to the local node group request; any other status is
// refused with the fixed text, its body unread.
Json nodeGroup(const HttpResponse &response);
// The agent token of the local node group; missing, null or not text is broken.
QString token(const Json &group);
}
