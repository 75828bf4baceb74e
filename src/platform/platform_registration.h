// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Registers the real platform backends of this machine. One that cannot be set up
// prints one line naming it and why, and start-up goes on without it.
void registerPlatformServices();
