// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/system_tray.h"

#include <QSystemTrayIcon>

// The desktop's own answer, through Qt Widgets, which the app library does without.
class DesktopSystemTray : public SystemTray
{
public:
    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
};
