// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

// One running copy per user. The agent runs inside the app's process, so a second
// copy would run a second agent under the same node identifier: the first launch
// holds a lock file in a folder private to the user and listens on a local socket
// beside it; a later launch finds the lock held, asks the running copy to come to
// the front, and ends without starting anything.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // What a launch found.
    enum class Outcome {
        Claimed, // this is the one running copy now
        Raised, // the running copy came to the front
        NoAnswer, // another copy holds the lock and does not answer
    };

    // folder: where the lock and the socket live, private to this user.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // This user's runtime folder (XDG_RUNTIME_DIR) when the session made one only
    // this user can use; otherwise the application's data folder, made 0700.
    static QString defaultFolder();

    // True: this is the one running copy, and activationRequested() fires when a
    // later launch asks for the window. False: another copy holds the lock.
    bool claim();
    // Asks the running copy to show its window, handing it this launch's
    // activation token (ActivationRequest); false when it could not be reached
    // within the time allowed.
    bool activateRunning(int timeoutMs = 3000, const QByteArray &token = {});
    // The whole of a launch: claims the lock or raises the running copy, trying
    // once more when neither worked.
    Outcome claimOrRaise(int timeoutMs = 3000, const QByteArray &token = {});

Q_SIGNALS:
    // token: the later launch's activation token, empty when it sent none that
    // passes ActivationRequest.
    void activationRequested(const QByteArray &token);

private:
    // The tests leave the socket and the lock as a crashed or hung copy would; no
    // caller may.
    friend class TestSingleInstance;

    enum class Answer {
        Raised,
        Refused, // closed without an answer: a stranger, or a copy that reads another request
        None, // no answer within the time allowed
    };

    Answer _ask(const QByteArray &request, const QDeadlineTimer &deadline) const;

    static bool _isPrivateFolder(const QString &path);
    static QString _privateDataFolder();
    bool _takeOverDamagedLock();
    bool _lockIsDamagedAndOld() const;
    void _onConnection();

    QString _folder;
    QLockFile _lock;
    QLocalServer _server;
};
