// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/netlink_network_changes.h"

#include "platform/store_error.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstring>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

NetlinkNetworkChanges::NetlinkNetworkChanges(QObject *parent)
    : NetworkChanges(parent)
{
    _socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (_socket < 0)
        throw StoreError(QStringLiteral("无法监听网络变化：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(_socket);
        throw StoreError(QStringLiteral("无法监听网络变化：%1").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    _notifier = std::make_unique<QSocketNotifier>(_socket, QSocketNotifier::Read);
    connect(_notifier.get(), &QSocketNotifier::activated, this, &NetlinkNetworkChanges::_drain);
}

NetlinkNetworkChanges::~NetlinkNetworkChanges()
{
    _notifier.reset();
    ::close(_socket);
}

// What the messages say does not matter: any of them means "read the addresses
// again". A burst is read in one go and announced once; a full socket buffer
// (ENOBUFS) means messages were lost, which is a change too.
void NetlinkNetworkChanges::_drain()
{
    std::array<char, 8192> buffer {};
    bool any = false;
    for (;;) {
        const ssize_t read = ::recv(_socket, buffer.data(), buffer.size(), 0);
        if (read > 0 || (read < 0 && errno == ENOBUFS)) {
            any = true;
            continue;
        }
        if (read < 0 && errno == EINTR)
            continue;
        break;
    }
    if (any)
        Q_EMIT changed();
}
