// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoroTask>
#include <QString>

class QDBusMessage;

#include <chrono>
#include <optional>

// Whether this session has a Secret Service that can keep a secret: one that
// answers on the session bus and has a default keyring to write into. Without
// it a read finds nothing and only the first write fails, so "nothing stored"
// would be told where the truth is "no credential store".
class SecretServiceProbe
{
public:
    explicit SecretServiceProbe(QString service = QStringLiteral("org.freedesktop.secrets"),
        std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Empty when there is a store; otherwise why there is none, for the user.
    QCoro::Task<std::optional<QString>> missing() const;

    // Why the Secret Service could not answer, for the user: none on this bus, no
    // answer in time, or its own reason.
    static QString describeError(const QDBusMessage &reply);
    static QString noSessionBus();
    // Whether the call went unanswered in its time, as opposed to being refused.
    static bool timedOut(const QDBusMessage &reply);
    // The keyring an answer to ReadAlias("default") names; empty when there is none.
    static QString defaultKeyring(const QDBusMessage &reply);
    static QString noDefaultKeyring();

private:
    QString _service;
    std::chrono::milliseconds _timeout;
};
