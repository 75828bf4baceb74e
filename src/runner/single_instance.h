// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

// One running copy per user. The agent runs inside the app's process, so a second
// copy would run a second agent under the same node identifier: the first launch
// holds a lock file in the user's private runtime folder and listens on a local
// socket beside it; a later launch finds the lock held, asks the running copy to
// come to the front, and ends without starting anything.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // folder: where the lock and the socket live, private to this user.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // This user's runtime folder (XDG_RUNTIME_DIR on Linux), or the
    // application's data folder where the platform has none.
    static QString defaultFolder();

    // True: this is the one running copy, and activationRequested() fires when a
    // later launch asks for the window. False: another copy holds the lock.
    bool claim();
    // Asks the running copy to show its window; false when it could not be
    // reached within the time allowed.
    bool activateRunning(int timeoutMs = 3000);

Q_SIGNALS:
    void activationRequested();

private:
    friend class TestSingleInstance;

    void _onConnection();

    QString _folder;
    QLockFile _lock;
    QLocalServer _server;
};
