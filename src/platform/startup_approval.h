// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>

#include <optional>

// Windows' own switch over a Run entry. The Task Manager's Startup tab (and the
// Settings app's Startup page) keep, per entry, a REG_BINARY value under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run
// whose first byte is even (0x02, 0x06) while the entry may run and odd (0x03,
// 0x07) once the user turned it off; the bytes after it say when. No value at all:
// the user never touched the switch, and the entry runs.
namespace StartupApproval {
bool allowsRun(const std::optional<QByteArray> &approval);
}
