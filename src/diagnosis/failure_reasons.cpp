// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "diagnosis/failure_reasons.h"

#include <algorithm>
#include <utility>

// Turns Qt's socket and certificate errors into the short Chinese phrases a failed diagnosis step
// shows as its detail. The connection step uses ofSocket(); the TLS step uses ofCertificate() if
// the handshake reported certificate errors and ofSocket() if it did not. Neither function keeps
// state between calls.
QString FailureReasons::ofSocket(const QAbstractSocket &socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("连接被拒绝");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("对方关闭了连接");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("网络不可达");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("连接超时");
    // Failures of the proxy share one phrase of their own, so that a proxy refusing the connection
    // does not read as the console refusing it.
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QStringLiteral("代理服务器出错");
    default:
        // Qt's own description fills the gap, so an error without a case here still says something
        // specific.
        return QStringLiteral("连接失败（%1）").arg(socket.errorString());
    }
}

// Walks the table rather than the errors, which fixes the order and gives each reason at most
// once: an untrusted certificate, a self-signed one in the chain and an expired one give
// "证书已过期；证书的签发者不受信任".
QString FailureReasons::ofCertificate(const QList<QSslError> &errors)
{
    // In this order, whichever order the handshake found them in.
    const std::pair<QList<QSslError::SslError>, QString> reasons[] = {
        { { QSslError::CertificateExpired }, QStringLiteral("证书已过期") },
        { { QSslError::CertificateNotYetValid }, QStringLiteral("证书尚未生效") },
        { { QSslError::HostNameMismatch }, QStringLiteral("证书与控制台地址不符") },
        { { QSslError::SelfSignedCertificate, QSslError::SelfSignedCertificateInChain,
              QSslError::UnableToGetLocalIssuerCertificate, QSslError::UnableToGetIssuerCertificate,
              QSslError::UnableToVerifyFirstCertificate, QSslError::CertificateUntrusted },
            QStringLiteral("证书的签发者不受信任") },
        { { QSslError::CertificateRevoked }, QStringLiteral("证书已被吊销") },
    };
    QStringList found;
    for (const auto &reason : reasons) {
        const QList<QSslError::SslError> &kinds = reason.first;
        if (std::any_of(errors.cbegin(), errors.cend(), [&](const QSslError &e) { return kinds.contains(e.error()); }))
            found << reason.second;
    }
    // Errors outside the table count only when nothing in it matched; an empty list gives an empty
    // string.
    if (found.isEmpty() && !errors.isEmpty())
        found << QStringLiteral("证书无效");
    return found.join(QStringLiteral("；"));
}
