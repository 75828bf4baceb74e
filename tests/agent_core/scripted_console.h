// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

// A console written byte by byte on 127.0.0.1: answers every heartbeat with
// `answer`, counts the connections it was given and, when `closeAfterAnswer`,
// closes each one right after its answer without saying so, as a console does
// whose idle timeout ran out. Given a certificate and key (PEM files), it speaks
// TLS. It runs on the test's thread, served while the test waits.
class ScriptedConsole : public QObject {
public:
    ScriptedConsole(QByteArray answer, bool closeAfterAnswer, const QString& certificate = {}, const QString& key = {});
    ~ScriptedConsole() override;

    QByteArray url(const QByteArray& host = "127.0.0.1") const;
    int connections = 0;
    int answered = 0;

private:
    void accept(QTcpSocket* socket);
    void answerRequests(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> server_;
    QByteArray answer_;
    bool closeAfterAnswer_;
    bool tls_;
    QHash<QTcpSocket*, QByteArray> pending_;
};
