// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/network_changes.h"

#include <memory>

class QSocketNotifier;

// Linux: the kernel's own announcements of links and IPv4 addresses on a routing
// netlink socket, so a change is noticed the moment it happens, without polling.
class NetlinkNetworkChanges : public NetworkChanges
{
    Q_OBJECT

public:
    // Throws StoreError when the socket cannot be opened (a sandbox without netlink).
    explicit NetlinkNetworkChanges(QObject *parent = nullptr);
    ~NetlinkNetworkChanges() override;

private:
    void _drain();

    int _socket = -1;
    std::unique_ptr<QSocketNotifier> _notifier;
};
