// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "connect_proxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

ConnectProxy::ConnectProxy()
    : server_(std::make_unique<QTcpServer>())
{
    connect(server_.get(), &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = server_->nextPendingConnection())
            accept(client);
    });
    server_->listen(QHostAddress::LocalHost, 0);
}

ConnectProxy::~ConnectProxy() = default;

QByteArray ConnectProxy::url() const
{
    return "http://127.0.0.1:" + QByteArray::number(server_->serverPort());
}

void ConnectProxy::accept(QTcpSocket* client)
{
    // As a child of client, the upstream socket is deleted together with it.
    auto* upstream = new QTcpSocket(client);
    // Shared by all calls of the handler, because the request head may arrive in several pieces.
    auto request = std::make_shared<QByteArray>();
    connect(client, &QTcpSocket::readyRead, this, [this, client, upstream, request] {
        // Once connectToHost() has been called the state is no longer unconnected, so further
        // bytes are tunnel payload and pass through unparsed.
        if (upstream->state() != QAbstractSocket::UnconnectedState) {
            upstream->write(client->readAll());
            return;
        }
        *request += client->readAll();
        const qsizetype end = request->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // A request line such as "CONNECT console.test:8443 HTTP/1.1" splits into exactly three
        // words.
        const QByteArrayList words = request->left(request->indexOf("\r\n")).split(' ');
        if (words.size() != 3 || words[0] != "CONNECT") {
            client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
            client->disconnectFromHost();
            return;
        }
        targets << words[1];
        // Bytes after the blank line already belong to the tunnel and are kept until upstream is
        // connected.
        const QByteArray early = request->mid(end + 4);
        connect(upstream, &QTcpSocket::connected, client, [client, upstream, early] {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            upstream->write(early);
        });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        // For "console.test:8443" the last colon is at index 12, so the port is 8443; the host
        // part is recorded in targets but not used to connect.
        upstream->connectToHost(QHostAddress::LocalHost, words[1].mid(words[1].lastIndexOf(':') + 1).toUShort());
    });
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
}
