// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QDBusServiceWatcher>
#include <QObject>

// libsecret, behind QtKeychain, keeps one connection to the Secret Service for
// the life of the process, with the encrypted session it opened. When the
// keyring restarts (an update, a crash, a new login) that session is gone: every
// later call fails with "The session does not exist", and a KeePassXC that comes
// back can crash the process through the stale connection's signal handlers.
// This drops libsecret's connection whenever the service changes hands, through
// libsecret's own call for that, so that the next call opens a new one.
class SecretServiceRestarts : public QObject
{
    Q_OBJECT

public:
    explicit SecretServiceRestarts(QObject *parent = nullptr);

    // Drops libsecret's connection if libsecret is loaded; false when it is not.
    static bool forgetConnection();

private:
    QDBusServiceWatcher _watcher;
};
