// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QStringList>

// The machine's own IPv4 addresses, for the agent to announce.
namespace LocalAddresses {
// Interfaces in enumeration order, each address in its order; loopback (127/8) and
// link-local (169.254/16) left out. Never fails: an enumeration that breaks part-way
// gives what was collected until then.
QStringList ipv4();
}
