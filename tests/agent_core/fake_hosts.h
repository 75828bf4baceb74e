// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Host names with addresses the test chooses, in its order. An executable that
// links this and exports its symbols answers the name lookups of every library it
// loads (libcurl's resolver included) for these names; any other name under
// .test or .invalid is unknown, so no lookup leaves the machine.
namespace FakeHosts {

void set(const QByteArray& name, const QByteArrayList& addresses);
void clear();

} // namespace FakeHosts
