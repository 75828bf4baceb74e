// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArrayList>
#include <QObject>

#include <memory>

class QTcpServer;
class QTcpSocket;

// An HTTP CONNECT proxy on 127.0.0.1 that tunnels to 127.0.0.1 whatever host it
// is asked for: the one way to a console whose name nothing else resolves. It runs
// on the test's thread, served while the test waits.
class ConnectProxy : public QObject {
public:
    ConnectProxy();
    ~ConnectProxy() override;

    QByteArray url() const;
    // "host:port" of every tunnel asked for, in order.
    QByteArrayList targets;

private:
    void accept(QTcpSocket* client);

    std::unique_ptr<QTcpServer> server_;
};
