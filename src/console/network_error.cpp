// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/network_error.h"

namespace {

// Composes the Chinese texts that a NetworkError carries. The static factories pick a fixed
// sentence, put in the server's name from nameOf where a Peer is given, and hand it to the private
// constructor, which keeps it as UTF-8 for what(). A new Peer value needs its own case in nameOf,
// because running past the switch is undefined behaviour.
QString nameOf(NetworkError::Peer peer)
{
    switch (peer) {
    case NetworkError::Peer::Console:
        return QStringLiteral("控制台");
    case NetworkError::Peer::DownloadServer:
        return QStringLiteral("下载服务器");
    }
    Q_UNREACHABLE();
}

} // namespace

NetworkError::NetworkError(const QString &text)
    : std::runtime_error(text.toStdString())
{ }

NetworkError NetworkError::unreachable(Peer peer, const QString &reason)
{
    // Both markers are filled in one pass, so a "%1" inside Qt's reason stays as it is.
    return NetworkError(QStringLiteral("无法连接到%1：%2").arg(nameOf(peer), reason));
}

NetworkError NetworkError::timedOut(Peer peer)
{
    return NetworkError(QStringLiteral("%1没有及时响应，请稍后重试").arg(nameOf(peer)));
}

NetworkError NetworkError::tooLarge(Peer peer)
{
    return NetworkError(QStringLiteral("%1的响应过大，已停止读取").arg(nameOf(peer)));
}

NetworkError NetworkError::noApplication()
{
    return NetworkError(QStringLiteral("应用未在运行，请求没有发出"));
}

NetworkError NetworkError::abandoned()
{
    return NetworkError(QStringLiteral("请求已取消"));
}
