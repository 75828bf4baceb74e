// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "launcher.h"

#include <csignal>

int main(int argc, char *argv[])
{
#ifdef SIGPIPE
    // Before the agent core is opened: a write of any library in this process to a
    // connection the peer has reset must fail with EPIPE, never end the app.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return Launcher::run(argc, argv);
}
