#pragma once

// Registers the real platform backends of this machine. One that cannot be set up
// prints one line naming it and why, and start-up goes on without it.
void registerPlatformServices();
