// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>

class QWindow;

// What Qt's X11 platform does with a startup id only for the one it was started
// with, done for the id of a later launch: the window asks the window manager for
// the focus with the time of that launch (the "_TIME" part of the id), which
// focus-stealing prevention accepts, and the launch's startup feedback ends.
// Nothing on other platforms.
class X11Activation
{
public:
    static void activate(QWindow &window, const QByteArray &startupId);
};
