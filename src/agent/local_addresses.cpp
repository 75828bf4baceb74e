// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/local_addresses.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace LocalAddresses {

namespace {
bool isLinkLocal(const QHostAddress &address)
{
    return address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16);
}
}

QStringList ipv4()
{
    QStringList addresses;
    try {
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &networkInterface : interfaces) {
            for (const QNetworkAddressEntry &entry : networkInterface.addressEntries()) {
                const QHostAddress address = entry.ip();
                if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || isLinkLocal(address))
                    continue;
                addresses << address.toString();
            }
        }
    } catch (...) {
        // An address list is a nicety for the agent; a broken enumeration must not stop a start.
    }
    return addresses;
}

}
