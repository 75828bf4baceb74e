// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "scripted_console.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {

// Long enough after the answer that the agent has read it, well before its next heartbeat.
constexpr int kFaultDelayMs = 30;
// Interval between the pieces of an endless answer.
constexpr int kStreamPeriodMs = 5;

// A file that cannot be opened reads as empty instead of reporting an error.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Below Qt: the kernel's own half-close and reset of the connection.
void shutDownSending(QTcpSocket* socket)
{
    // Hands Qt's buffered bytes to the kernel first; after the half-close nothing more could be
    // sent.
    socket->flush();
    ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
}

void reset(QTcpSocket* socket)
{
    // Lingering switched on with a time of zero makes the close drop unsent data and send a reset
    // in place of a normal FIN.
    const linger abortive { 1, 0 };
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    socket->abort();
}

} // namespace

ScriptedConsole::ScriptedConsole(
    QByteArray answer, bool closeAfterAnswer, const QString& certificate, const QString& key, Fault fault)
    : answer_(std::move(answer))
    , closeAfterAnswer_(closeAfterAnswer)
    , tls_(!certificate.isEmpty())
    , fault_(fault)
{
    // A silent console takes the plain server even with a certificate, since a TLS server would
    // answer the handshake by itself.
    if (tls_ && fault_ != Fault::Silent) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(fileBytes(certificate)));
        configuration.setPrivateKey(QSslKey(fileBytes(key), QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        // QSslServer queues a socket only after its handshake has succeeded, which is when this
        // signal comes. connections therefore leaves out failed handshakes.
        connect(server.get(), &QSslServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                accept(socket);
        });
        server_ = std::move(server);
    } else {
        server_ = std::make_unique<QTcpServer>();
        connect(server_.get(), &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                accept(socket);
        });
    }
    server_->listen(QHostAddress::LocalHost, 0);
}

ScriptedConsole::~ScriptedConsole() = default;

QByteArray ScriptedConsole::url(const QByteArray& host) const
{
    return (tls_ ? "https://" : "http://") + host + ':' + QByteArray::number(server_->serverPort());
}

quint16 ScriptedConsole::port() const
{
    return server_->serverPort();
}

void ScriptedConsole::accept(QTcpSocket* socket)
{
    // Counted before the silent case returns, so a test can still see that the agent connected.
    ++connections;
    if (fault_ == Fault::Silent)
        return;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answerRequests(socket); });
    // Data may have arrived before readyRead was connected, and no further signal would announce
    // it.
    answerRequests(socket);
}

void ScriptedConsole::answerRequests(QTcpSocket* socket)
{
    QByteArray& pending = pending_[socket];
    pending += socket->readAll();
    // One read can hold part of a request or several of them, so each pass takes one complete
    // request off the front and the rest waits in pending_.
    for (qsizetype end; (end = pending.indexOf("\r\n\r\n")) >= 0;) {
        // Relies on the request having a Content-Length header. The name with its colon is 15
        // characters, so for "Content-Length: 104" the text from there to the line end trims to
        // 104.
        const qsizetype lengthAt = pending.toLower().indexOf("content-length:");
        const qsizetype length
            = pending.mid(lengthAt + 15, pending.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
        // With the blank line found at 180 and a length of 104, the request is complete at 180 + 4
        // + 104 = 288 bytes; until then it stays in pending for the next readyRead.
        if (pending.size() < end + 4 + length)
            return;
        pending.remove(0, end + 4 + length);
        socket->write(answer_);
        ++answered;
        if (fault_ != Fault::None) {
            misbehave(socket);
            return;
        }
        if (closeAfterAnswer_) {
            socket->disconnectFromHost();
            return;
        }
    }
}

void ScriptedConsole::misbehave(QTcpSocket* socket)
{
    // The socket is the timers' context: one the agent closed first takes them with it.
    switch (fault_) {
    case Fault::HalfClose:
        QTimer::singleShot(kFaultDelayMs, socket, [socket] { shutDownSending(socket); });
        break;
    case Fault::Reset:
        QTimer::singleShot(kFaultDelayMs, socket, [socket] { reset(socket); });
        break;
    // The sending side closes after 30 ms and the reset follows at 60 ms, both counted from the
    // answer.
    case Fault::HalfCloseThenReset:
        QTimer::singleShot(kFaultDelayMs, socket, [socket] { shutDownSending(socket); });
        QTimer::singleShot(2 * kFaultDelayMs, socket, [socket] { reset(socket); });
        break;
    case Fault::EndlessTrailer:
    case Fault::EndlessChunkExtension: {
        // Each trailer piece is a whole line of 210 bytes. The extension piece has 203 bytes and
        // no line break, so the chunk-size line it extends never ends.
        const QByteArray piece = fault_ == Fault::EndlessTrailer
            ? QByteArray("X-More: ") + QByteArray(200, 'a') + "\r\n"
            : QByteArray(";x=") + QByteArray(200, 'a');
        // Owned by the socket, so the stream stops when the socket is deleted.
        auto* stream = new QTimer(socket);
        connect(stream, &QTimer::timeout, socket, [socket, piece] { socket->write(piece); });
        stream->start(kStreamPeriodMs);
        break;
    }
    // StalledBody needs no action because the answer itself promises more than it delivers. Silent
    // does not get here: accept() returns before any request is read.
    case Fault::StalledBody:
    case Fault::Silent:
    case Fault::None:
        break;
    }
}
