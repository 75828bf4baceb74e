// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/credential_store.h"
#include "platform/secret_service_probe.h"

#include <QDBusObjectPath>
#include <QMap>
#include <QVariant>

#include <chrono>
#include <memory>

class QDBusMessage;
class SecretTransferCipher;

// The freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC) spoken over
// the session bus the app already has open, instead of through libsecret and the
// GLib stack behind it. The entries are the ones QtKeychain writes, so a sign-in
// kept by an earlier version is found and replaced, never doubled; the secrets
// cross the bus encrypted, as libsecret sends them. Every call has a time limit;
// a locked keyring is unlocked through the service's own prompt.
class SecretServiceCredentialStore : public CredentialStore
{
public:
    explicit SecretServiceCredentialStore(QString service, std::chrono::milliseconds timeout = std::chrono::seconds(20),
        QString busName = QStringLiteral("org.freedesktop.secrets"));
    ~SecretServiceCredentialStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // How long the user has to answer the keyring's own unlock prompt.
    void setPromptTimeout(std::chrono::milliseconds timeout) { _promptTimeout = timeout; }

private:
    friend class TestSecretServiceCredentialStore;
    struct Session;
    class Operation;

    QCoro::Task<std::shared_ptr<Session>> _session(Operation &operation);
    QCoro::Task<QList<QDBusObjectPath>> _unlockedItems(Operation &operation, QString key);
    QCoro::Task<QList<QDBusObjectPath>> _unlock(Operation &operation, QList<QDBusObjectPath> objects);
    QCoro::Task<> _prompt(Operation &operation, QDBusObjectPath prompt);
    QCoro::Task<QDBusObjectPath> _defaultCollection(Operation &operation);
    QCoro::Task<> _createItem(Operation &operation, QDBusObjectPath collection, QString key, QString value);

    QString _service;
    std::chrono::milliseconds _timeout;
    std::chrono::milliseconds _promptTimeout = std::chrono::minutes(2);
    QString _busName;
    SecretServiceProbe _probe;
    std::shared_ptr<Session> _cachedSession;
};
