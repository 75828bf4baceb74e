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

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ScriptedConsole::ScriptedConsole(
    QByteArray answer, bool closeAfterAnswer, const QString& certificate, const QString& key)
    : answer_(std::move(answer))
    , closeAfterAnswer_(closeAfterAnswer)
    , tls_(!certificate.isEmpty())
{
    if (tls_) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(fileBytes(certificate)));
        configuration.setPrivateKey(QSslKey(fileBytes(key), QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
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

void ScriptedConsole::accept(QTcpSocket* socket)
{
    ++connections;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answerRequests(socket); });
    answerRequests(socket);
}

void ScriptedConsole::answerRequests(QTcpSocket* socket)
{
    QByteArray& pending = pending_[socket];
    pending += socket->readAll();
    for (qsizetype end; (end = pending.indexOf("\r\n\r\n")) >= 0;) {
        const qsizetype lengthAt = pending.toLower().indexOf("content-length:");
        const qsizetype length
            = pending.mid(lengthAt + 15, pending.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
        if (pending.size() < end + 4 + length)
            return;
        pending.remove(0, end + 4 + length);
        socket->write(answer_);
        ++answered;
        if (closeAfterAnswer_) {
            socket->disconnectFromHost();
            return;
        }
    }
}
