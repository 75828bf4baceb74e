// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/credential_store.h"
#ifdef VANTREL_SECRET_SERVICE
#include "platform/secret_service_probe.h"
#include "platform/secret_service_restarts.h"
#endif

#include <chrono>

namespace QKeychain {
class Job;
}

// The system keychain through QtKeychain: Keychain on macOS, Credential Manager on
// Windows, the Secret Service through libsecret on Linux (KWallet on Plasma). The
// plain-text fallback stays off. Where the Secret Service is the store, an entry
// that is not found counts as "nothing stored" only when the service is there and
// holds no locked copy of it; otherwise the read fails with why, and so does a
// removal that left the entry behind.
class KeychainCredentialStore : public CredentialStore
{
public:
    // The service names whose entries this store sees (StoreNames).
    explicit KeychainCredentialStore(QString service, std::chrono::milliseconds timeout = std::chrono::seconds(20));
#ifdef VANTREL_SECRET_SERVICE
    KeychainCredentialStore(QString service, std::chrono::milliseconds timeout, SecretServiceProbe probe);
#endif

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // The service name its entries are kept under.
    QString service() const
    {
        return _service;
    }
    // Every job is ours to delete, and never falls back to a plain-text file when
    // the keychain is missing: a secret that cannot be kept safe is not kept.
    static void prepare(QKeychain::Job *job);

private:
    // Runs the job to its end; a keychain that never answers becomes an error
    // instead of a start-up that waits for ever. Empty: the entry does not exist.
    QCoro::Task<std::optional<QString>> _run(QKeychain::Job *job, QString action);
    // Throws when "not found" (or "removed") cannot be believed for `key`.
    QCoro::Task<> _confirmGone(QString key, QString action);

    QString _service;
    std::chrono::milliseconds _timeout;
#ifdef VANTREL_SECRET_SERVICE
    SecretServiceProbe _probe;
    SecretServiceRestarts _restarts;
#endif
};
