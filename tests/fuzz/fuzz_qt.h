// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoreApplication>

// Targets whose code needs Qt's event loop, timers or text codecs keep one
// application object for the whole run; LLVMFuzzerInitialize calls this.
inline int startQtApplication(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}
