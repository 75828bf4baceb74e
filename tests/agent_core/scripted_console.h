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
    // What a flaky or hostile network does to each connection once the answer is out.
    enum class Fault {
        None,
        // The console's sending side is shut (a FIN, no TLS close_notify): a
        // connection dropped by a restart or a NAT that forgot it.
        HalfClose,
        // The connection is reset (an RST).
        Reset,
        HalfCloseThenReset,
        // After the answer, which holds the head of a chunked body: one trailer
        // line after the other, without end.
        EndlessTrailer,
        // After the answer, which ends inside a chunk-size line: extension bytes, without end.
        EndlessChunkExtension,
        // Nothing after the answer, which promises more body.
        StalledBody,
        // Accepts connections and never says a word: for https, a handshake that never ends.
        Silent,
    };

    ScriptedConsole(QByteArray answer, bool closeAfterAnswer, const QString& certificate = {}, const QString& key = {},
        Fault fault = Fault::None);
    ~ScriptedConsole() override;

    // The scheme follows the certificate; a silent console given one still never speaks TLS.
    QByteArray url(const QByteArray& host = "127.0.0.1") const;
    quint16 port() const;
    int connections = 0;
    int answered = 0;

private:
    void accept(QTcpSocket* socket);
    void answerRequests(QTcpSocket* socket);
    void misbehave(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> server_;
    QByteArray answer_;
    bool closeAfterAnswer_;
    bool tls_;
    Fault fault_;
    QHash<QTcpSocket*, QByteArray> pending_;
};
