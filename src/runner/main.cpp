// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "launcher.h"

int main(int argc, char *argv[])
{
    return Launcher::run(argc, argv);
}
