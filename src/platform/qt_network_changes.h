// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/network_changes.h"

// Where the kernel has no netlink (macOS, Windows): the system's own network
// monitor through Qt's network information backend. It announces reachability
// and the kind of link rather than addresses, which changes with them whenever a
// laptop moves between networks or wakes up.
class QtNetworkChanges : public NetworkChanges
{
    Q_OBJECT

public:
    // Throws StoreError when the platform has no backend.
    explicit QtNetworkChanges(QObject *parent = nullptr);
};
