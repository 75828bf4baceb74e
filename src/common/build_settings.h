// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

// The two settings fixed when the application is built; CMake refuses values that
// are not https (loopback aside) or that end in a slash.
namespace BuildSettings {
QString consoleBaseUrl();
QString downloadBaseUrl();
}
