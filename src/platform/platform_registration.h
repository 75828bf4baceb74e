// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <functional>
#include <memory>

class CredentialStore;

// Registers the real platform backends of this machine. One that cannot be set up
// is logged as one line naming it and why, and start-up goes on without it.
void registerPlatformServices();

// Runs one backend's registration the same way: a failure becomes one line on the
// vantrel.platform category, never an exception out of start-up.
void registerPlatformService(const char *service, const std::function<void()> &registration);

// The system's own store for secrets under `service`, through QtKeychain.
std::shared_ptr<CredentialStore> systemCredentialStore(const QString &service);
