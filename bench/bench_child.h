// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

// One child run of bench_startup: the real launcher, watched from inside, or a
// step that prepares the stores for the next run. Prints `name=value` lines.
namespace BenchChild {

inline const QString email = QStringLiteral("bench@vantrel.local");
inline const QString password = QStringLiteral("vantrel-bench");

// The modes: store-token, clear-token, login, home, idle, tray, soak. The numeric
// argument is the measured seconds (idle, tray) or the soak's sample period.
// Returns the process's exit status; 2 for an unknown mode.
int run(const QString &mode, int seconds, int argc, char *argv[]);

} // namespace BenchChild
