// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

#include <functional>

// The machine's own IPv4 addresses, for the agent to announce.
namespace LocalAddresses {
// Every interface's addresses, interfaces and addresses each in enumeration order.
using Interfaces = QList<QList<QHostAddress>>;
using Source = std::function<Interfaces()>;

// The platform's own enumeration.
Interfaces systemInterfaces();

// IPv4 only, loopback (127/8) and link-local (169.254/16) left out, order kept.
// Never fails: a source that breaks gives what was collected until then.
QStringList ipv4(const Source &source = systemInterfaces);
}
