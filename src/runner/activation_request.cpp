// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "activation_request.h"

#include <QtGlobal>

#include <algorithm>

namespace {
const QByteArray verb = QByteArrayLiteral("activate");
}

QByteArray ActivationRequest::format(const QByteArray &token)
{
    if (!isAcceptableToken(token))
        return verb + '\n';
    return verb + ' ' + token + '\n';
}

std::optional<QByteArray> ActivationRequest::parse(const QByteArray &line)
{
    if (line == verb)
        return QByteArray();
    if (!line.startsWith(verb + ' '))
        return std::nullopt;
    QByteArray token = line.mid(verb.size() + 1);
    return isAcceptableToken(token) ? token : QByteArray();
}

bool ActivationRequest::isAcceptableToken(const QByteArray &token)
{
    // Printable ASCII without the space, which separates the fields: what the
    // desktops hand out, and nothing that can break a line or a log.
    return !token.isEmpty() && token.size() <= maxTokenLength
        && std::all_of(token.cbegin(), token.cend(), [](char c) { return c > ' ' && c < '\x7f'; });
}

QByteArray ActivationRequest::launchToken()
{
    for (const char *name : { "XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID" }) {
        QByteArray token = qgetenv(name);
        if (isAcceptableToken(token))
            return token;
    }
    return {};
}
