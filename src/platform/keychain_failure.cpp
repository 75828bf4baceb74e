// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/keychain_failure.h"

#include <qt6keychain/keychain.h>

#include <array>

namespace KeychainFailure {

// How the session bus and GDBus word a peer that left before it answered: the
// keyring exited or was restarted in the middle of the call.
bool peerLeft(const QString &message)
{
    static const std::array markers { QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"), QStringLiteral("disconnected from message bus"),
        QStringLiteral("Remote peer disconnected"), QStringLiteral("The connection is closed") };
    for (const QString &marker : markers) {
        if (message.contains(marker, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString reason(int code, const QString &message)
{
    switch (code) {
    case QKeychain::AccessDenied:
        return lockedAndRefused();
    case QKeychain::NoBackendAvailable:
        return noKeyring();
    default:
        break;
    }
    if (peerLeft(message))
        return wentAway();
    const QString detail = message.simplified();
    // Some keyrings (KeePassXC) refuse without saying why: no dangling colon then.
    if (detail.isEmpty())
        return QStringLiteral("系统钥匙串不可用");
    return QStringLiteral("系统钥匙串不可用：%1").arg(detail);
}

QString noKeyring()
{
    return QStringLiteral("没有可用的系统钥匙串");
}

QString lockedAndRefused()
{
    return QStringLiteral("系统钥匙串已锁定，解锁被拒绝");
}

QString wentAway()
{
    return QStringLiteral("系统钥匙串在应答前退出了");
}

}
