// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Whether the desktop shows a system tray, where the app can go on running while
// its window is closed. Asked again each time: a panel may come or go.
class SystemTray
{
public:
    virtual ~SystemTray() = default;
    virtual bool isAvailable() const = 0;
};
