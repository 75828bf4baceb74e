// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>

class QWindow;

// Brings the one window to the front and gives it the focus, for the tray's menu
// and for a later launch. Desktops that prevent focus stealing (Wayland always,
// X11 often) give it only with the activation token of the launch the user made.
class WindowRaiser
{
public:
    // token: the launch's token (ActivationRequest), or empty.
    static void bringToFront(QWindow &window, const QByteArray &token = {});
};
