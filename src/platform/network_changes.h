// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>

// Tells, as it happens, that the machine's network may have changed: an address
// added or removed, an interface up or down, a resume from sleep. It never says
// what changed; whoever listens reads the addresses again.
class NetworkChanges : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};
