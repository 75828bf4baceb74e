// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "single_instance.h"

#include "common/logging_categories.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {
const QByteArray activateRequest = QByteArrayLiteral("activate\n");
const QByteArray activateAnswer = QByteArrayLiteral("ok\n");
// How long the running copy may take to answer before the request is dropped.
constexpr int answerTimeoutMs = 3000;
}

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , _folder(folder)
    , _lock(QDir(folder).filePath(QStringLiteral("vantrel.lock")))
{
    // The lock is held for as long as the app runs: only a holder that is gone
    // (its process ended) makes it stale, never its age.
    _lock.setStaleLockTime(0);
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, &SingleInstance::_onConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return folder;
}

bool SingleInstance::claim()
{
    QDir().mkpath(_folder);
    if (!_lock.tryLock(0)) {
        if (_lock.error() == QLockFile::LockFailedError)
            return false;
        // A folder we cannot write to stops no one: better two copies than none.
        qCWarning(lcRunner, "cannot take the single-instance lock in %s; running without it",
            qUtf8Printable(QDir::toNativeSeparators(_folder)));
        return true;
    }
    // With the user-access option Qt makes the socket aside and renames it into
    // place, so a socket file left by a copy that crashed is simply replaced.
    if (!_server.listen(QDir(_folder).filePath(QStringLiteral("vantrel.socket"))))
        qCWarning(lcRunner, "a second launch cannot raise this window: %s", qUtf8Printable(_server.errorString()));
    return true;
}

bool SingleInstance::activateRunning(int timeoutMs)
{
    const QString socket = QDir(_folder).filePath(QStringLiteral("vantrel.socket"));
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket connection;
    // The running copy may hold the lock but not listen yet, when both were
    // launched at once: try again until the deadline.
    while (true) {
        connection.connectToServer(socket);
        if (connection.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    connection.write(activateRequest);
    if (!connection.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (connection.bytesAvailable() < activateAnswer.size()) {
        if (!connection.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return connection.read(activateAnswer.size()) == activateAnswer;
}

void SingleInstance::_onConnection()
{
    while (QLocalSocket *connection = _server.nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        // A peer that never finishes its request is dropped.
        QTimer::singleShot(answerTimeoutMs, connection, &QLocalSocket::abort);
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
            if (connection->bytesAvailable() < activateRequest.size())
                return;
            if (connection->read(activateRequest.size()) != activateRequest) {
                connection->abort();
                return;
            }
            connection->write(activateAnswer);
            connection->disconnectFromServer();
            Q_EMIT activationRequested();
        });
    }
}
