// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "single_instance.h"

#include "activation_request.h"
#include "common/logging_categories.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {
const QByteArray activateAnswer = QByteArrayLiteral("ok\n");
// How long the running copy may take to answer before the request is dropped.
constexpr int answerTimeoutMs = 3000;
// A lock file that names no holder and is older than this was left by a copy that
// died between creating the file and writing it: a copy writes it at once.
constexpr qint64 damagedLockAgeMs = 5000;
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions groupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , _folder(folder)
    , _lock(QDir(folder).filePath(QStringLiteral("vantrel.lock")))
{
    // The lock is held for as long as the app runs: only a holder that is gone
    // (its process ended) makes it stale, never its age, except for a file that
    // names no holder at all (_takeOverDamagedLock).
    _lock.setStaleLockTime(0);
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, &SingleInstance::_onConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    // Not Qt's runtime location: without XDG_RUNTIME_DIR it falls back to
    // /tmp/runtime-<user>, which another local user can make first.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && _isPrivateFolder(runtime))
        return runtime;
    return _privateDataFolder();
}

bool SingleInstance::_isPrivateFolder(const QString &path)
{
#if defined(Q_OS_UNIX)
    const QFileInfo folder(path);
    return folder.isDir() && folder.ownerId() == ::geteuid() && !(folder.permissions() & groupOrOthers);
#else
    Q_UNUSED(path);
    return false;
#endif
}

QString SingleInstance::_privateDataFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (!QDir().mkdir(folder, ownerOnly))
        QFile::setPermissions(folder, ownerOnly);
    return folder;
}

bool SingleInstance::claim()
{
    QDir().mkpath(_folder);
    if (!_lock.tryLock(0)) {
        if (_lock.error() != QLockFile::LockFailedError) {
            // A folder we cannot write to stops no one: better two copies than none.
            qCWarning(lcRunner, "cannot take the single-instance lock in %s; running without it",
                qUtf8Printable(QDir::toNativeSeparators(_folder)));
            return true;
        }
        if (!_takeOverDamagedLock())
            return false;
    }
    // With the user-access option Qt makes the socket aside and renames it into
    // place, so a socket file left by a copy that crashed is simply replaced.
    if (!_server.listen(QDir(_folder).filePath(QStringLiteral("vantrel.socket"))))
        qCWarning(lcRunner, "a second launch cannot raise this window: %s", qUtf8Printable(_server.errorString()));
    return true;
}

// Qt judges a lock file by the process it names, and then only by its age, which
// says nothing of a lock held for the app's whole life. A file that names no
// process (empty or half written after a crash or a power cut) would block every
// later launch for ever.
bool SingleInstance::_takeOverDamagedLock()
{
    // The guard Qt itself takes to remove a stale lock, so two launches that find
    // the same damaged file never remove the lock one of them has just taken.
    QLockFile removal(_lock.fileName() + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0) || !_lockIsDamagedAndOld())
        return false;
    // Qt refuses to remove a file that a live process still holds.
    if (!_lock.removeStaleLockFile() || !_lock.tryLock(0))
        return false;
    qCWarning(
        lcRunner, "took over a damaged single-instance lock in %s", qUtf8Printable(QDir::toNativeSeparators(_folder)));
    return true;
}

bool SingleInstance::_lockIsDamagedAndOld() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (_lock.getLockInfo(&pid, &host, &application))
        return false;
    const QDateTime modified = QFileInfo(_lock.fileName()).lastModified();
    return modified.isValid() && qAbs(modified.msecsTo(QDateTime::currentDateTime())) > damagedLockAgeMs;
}

SingleInstance::Outcome SingleInstance::claimOrRaise(int timeoutMs, const QByteArray &token)
{
    // A copy that is ending no longer answers, yet holds the lock until its
    // process is gone: the second try finds the lock free.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (claim())
            return Outcome::Claimed;
        if (activateRunning(timeoutMs, token))
            return Outcome::Raised;
    }
    return Outcome::NoAnswer;
}

bool SingleInstance::activateRunning(int timeoutMs, const QByteArray &token)
{
    const QDeadlineTimer deadline(timeoutMs);
    const Answer answer = _ask(ActivationRequest::format(token), deadline);
    // A running copy of a version before tokens takes only the bare request.
    if (answer == Answer::Refused && ActivationRequest::isAcceptableToken(token))
        return _ask(ActivationRequest::format({}), deadline) == Answer::Raised;
    return answer == Answer::Raised;
}

SingleInstance::Answer SingleInstance::_ask(const QByteArray &request, const QDeadlineTimer &deadline) const
{
    const QString socket = QDir(_folder).filePath(QStringLiteral("vantrel.socket"));
    QLocalSocket connection;
    // The running copy may hold the lock but not listen yet, when both were
    // launched at once: try again until the deadline.
    while (true) {
        connection.connectToServer(socket);
        if (connection.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return Answer::None;
        QThread::msleep(50);
    }
    // A peer that closes before its answer read the request and refused it.
    const auto failed = [&connection, &deadline] {
        return connection.state() == QLocalSocket::UnconnectedState && !deadline.hasExpired() ? Answer::Refused
                                                                                              : Answer::None;
    };
    connection.write(request);
    if (!connection.waitForBytesWritten(int(deadline.remainingTime())))
        return failed();
    while (connection.bytesAvailable() < activateAnswer.size()) {
        if (!connection.waitForReadyRead(int(deadline.remainingTime())))
            return failed();
    }
    return connection.read(activateAnswer.size()) == activateAnswer ? Answer::Raised : Answer::Refused;
}

void SingleInstance::_onConnection()
{
    while (QLocalSocket *connection = _server.nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        // A peer that never finishes its request is dropped.
        QTimer::singleShot(answerTimeoutMs, connection, &QLocalSocket::abort);
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
            const qsizetype end = connection->peek(ActivationRequest::maxLineLength + 1).indexOf('\n');
            if (end < 0) {
                if (connection->bytesAvailable() > ActivationRequest::maxLineLength)
                    connection->abort();
                return;
            }
            const std::optional<QByteArray> token = ActivationRequest::parse(connection->read(end + 1).chopped(1));
            if (!token) {
                connection->abort();
                return;
            }
            connection->write(activateAnswer);
            connection->disconnectFromServer();
            Q_EMIT activationRequested(*token);
        });
    }
}
