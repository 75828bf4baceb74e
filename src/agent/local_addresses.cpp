// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/local_addresses.h"

#include <QNetworkInterface>

namespace LocalAddresses {

namespace {
bool isLinkLocal(const QHostAddress &address)
{
    return address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16);
}
}

Interfaces systemInterfaces()
{
    Interfaces interfaces;
    for (const QNetworkInterface &networkInterface : QNetworkInterface::allInterfaces()) {
        QList<QHostAddress> addresses;
        for (const QNetworkAddressEntry &entry : networkInterface.addressEntries())
            addresses << entry.ip();
        // An interface without addresses still adds its empty list, which ipv4() passes over.
        interfaces << addresses;
    }
    return interfaces;
}

QStringList ipv4(const Source &source)
{
    // Declared outside the try block, so addresses gathered before a throw are still returned.
    QStringList addresses;
    try {
        for (const QList<QHostAddress> &networkInterface : source()) {
            for (const QHostAddress &address : networkInterface) {
                if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || isLinkLocal(address))
                    continue;
                // Nothing is merged: an address found on two interfaces is listed twice.
                addresses << address.toString();
            }
        }
    } catch (...) {
        // An address list is a nicety for the agent; a broken enumeration must not stop a start.
    }
    return addresses;
}

}
