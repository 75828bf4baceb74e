// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoroTask>
#include <QString>

class QDBusMessage;

#include <chrono>
#include <optional>

// Asks the session bus what QtKeychain cannot tell apart: libsecret answers "not
// found" for an entry whose keyring stayed locked because the unlock prompt was
// refused, and a removal of such an entry succeeds without removing it. Neither
// may pass for "nothing stored". Only entry names cross the bus here, never a
// secret.
class SecretServiceProbe
{
public:
    explicit SecretServiceProbe(QString service = QStringLiteral("org.freedesktop.secrets"),
        std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Empty when the Secret Service answers; otherwise why there is none, for the user.
    QCoro::Task<std::optional<QString>> missing() const;
    // Empty when no entry of QtKeychain's under `keychainService` and `key` is
    // left in the keyring; otherwise why it could not be read or removed.
    QCoro::Task<std::optional<QString>> leftBehind(QString keychainService, QString key) const;

    // Whether QtKeychain keeps its entries in KWallet's own interface on this
    // desktop (Plasma 5 with kwalletd answering), where it reports a locked or
    // refused wallet as an error itself and the Secret Service is not its store.
    static QCoro::Task<bool> kwalletServes();

    // Why the Secret Service could not answer, for the user: none on this bus, no
    // answer in time, or its own reason.
    static QString describeError(const QDBusMessage &reply);
    static QString noSessionBus();
    // Whether the call went unanswered in its time, as opposed to being refused.
    static bool timedOut(const QDBusMessage &reply);

private:
    QCoro::Task<QDBusMessage> _call(QString method, QVariantList arguments) const;

    QString _service;
    std::chrono::milliseconds _timeout;
};
