// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/keychain_credential_store.h"

#include "platform/keychain_failure.h"
#include "platform/store_error.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {
// Owns a job until it finishes; a job that timed out is handed back to itself so
// that it deletes itself whenever the keychain gets round to answering.
struct JobOwner {
    std::unique_ptr<QKeychain::Job> job;
    explicit JobOwner(QKeychain::Job *j)
        : job(j)
    { }
    void abandon() { job.release()->setAutoDelete(true); }
};
}

KeychainCredentialStore::KeychainCredentialStore(QString service, std::chrono::milliseconds timeout)
    : _service(std::move(service))
    , _timeout(timeout)
{ }

#ifdef VANTREL_SECRET_SERVICE
KeychainCredentialStore::KeychainCredentialStore(
    QString service, std::chrono::milliseconds timeout, SecretServiceProbe probe)
    : _service(std::move(service))
    , _timeout(timeout)
    , _probe(std::move(probe))
{ }
#endif

void KeychainCredentialStore::prepare(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::_run(QKeychain::Job *job, QString action)
{
    prepare(job);
    JobOwner owner(job);
    job->start();
    auto finished = co_await qCoro(job, &QKeychain::Job::finished, _timeout);
    if (!finished) {
        owner.abandon();
        throw StoreError::keychainTimedOut(action);
    }
    const QKeychain::Error error = job->error();
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError) {
        QString reason = KeychainFailure::reason(error, job->errorString());
#ifdef VANTREL_SECRET_SERVICE
        // libsecret's words for a session without a keyring are not the user's.
        if (!co_await SecretServiceProbe::kwalletServes()) {
            if (const std::optional<QString> missing = co_await _probe.missing())
                reason = *missing;
        }
#endif
        throw StoreError::failed(action, reason);
    }
    const auto *readJob = qobject_cast<QKeychain::ReadPasswordJob *>(job);
    co_return readJob ? readJob->textData() : QString();
}

QCoro::Task<> KeychainCredentialStore::_confirmGone(QString key, QString action)
{
#ifdef VANTREL_SECRET_SERVICE
    if (co_await SecretServiceProbe::kwalletServes())
        co_return;
    if (const std::optional<QString> left = co_await _probe.leftBehind(_service, key))
        throw StoreError::failed(action, *left);
#else
    Q_UNUSED(key);
    Q_UNUSED(action);
#endif
    co_return;
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    const QString action = QStringLiteral("读取系统钥匙串");
    std::optional<QString> value = co_await _run(job, action);
    if (!value)
        co_await _confirmGone(key, action);
    co_return value;
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(_service);
    job->setKey(key);
    job->setTextData(value);
    co_await _run(job, QStringLiteral("写入系统钥匙串"));
}

QCoro::Task<> KeychainCredentialStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    const QString action = QStringLiteral("删除钥匙串条目");
    // Removing what is not there is what the caller wanted anyway; a sign-out
    // that left the token behind would sign the user in again at the next start.
    co_await _run(job, action);
    co_await _confirmGone(key, action);
}
