// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/keychain_credential_store.h"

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

void KeychainCredentialStore::_prepare(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::_run(QKeychain::Job *job, QString action)
{
    _prepare(job);
    JobOwner owner(job);
    job->start();
    auto finished = co_await qCoro(job, &QKeychain::Job::finished, _timeout);
    if (!finished) {
        owner.abandon();
        throw StoreError::keychainTimedOut(action);
    }
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw StoreError::failed(action, job->errorString());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    const auto *readJob = qobject_cast<QKeychain::ReadPasswordJob *>(job);
    co_return readJob ? readJob->textData() : QString();
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    const QString action = QStringLiteral("读取系统钥匙串");
    std::optional<QString> value = co_await _run(job, action);
#ifdef VANTREL_SECRET_SERVICE
    if (!value) {
        if (const std::optional<QString> missing = co_await _probe.missing())
            throw StoreError::failed(action, *missing);
    }
#endif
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
    // Removing what is not there is what the caller wanted anyway.
    co_await _run(job, QStringLiteral("删除钥匙串条目"));
}
