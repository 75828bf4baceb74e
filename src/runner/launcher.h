// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>

class QQuickWindow;
class VantrelAppState;

namespace Launcher {

// Called once the window exists, before the event loop runs; the start-up
// benchmark watches the launcher's own start through it.
using WindowReady = std::function<void(QQuickWindow &, VantrelAppState *)>;

// The whole launcher: the application, the single-instance claim, the platform
// services, the window and the tray; returns the process's exit status.
int run(int argc, char *argv[], const WindowReady &windowReady = {});

} // namespace Launcher
