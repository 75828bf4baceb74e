// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "window_raiser.h"

#include "activation_request.h"
#include "x11_activation.h"

#include <QGuiApplication>
#include <QWindow>

void WindowRaiser::bringToFront(QWindow &window, const QByteArray &token)
{
    const bool withToken = ActivationRequest::isAcceptableToken(token);
    // Qt's Wayland shell activates with the token it finds here, and removes it.
    if (withToken && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", token);
    window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    // Qt's X11 activation carries the time of the last event this process saw,
    // older than the launch: the window manager would refuse it.
    if (withToken)
        X11Activation::activate(window, token);
    window.requestActivate();
    // The token belonged to one launch: no child process started later inherits it.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
}
