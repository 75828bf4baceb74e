// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/platform_registration.h"

#include "platform/desktop_url_opener.h"
#include "platform/keychain_credential_store.h"
#include "platform/platform_services.h"
#include "platform/settings_preferences_store.h"

#include <cstdio>
#include <exception>

namespace {
template <typename Register> void attempt(const char *service, Register &&registration)
{
    try {
        registration();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vantrel: could not register %s: %s\n", service, error.what());
    }
}
}

void registerPlatformServices()
{
    attempt("preferences store",
        [] { PlatformServices::setPreferencesStore(std::make_shared<SettingsPreferencesStore>()); });
    attempt("URL opener", [] { PlatformServices::setUrlOpener(std::make_shared<DesktopUrlOpener>()); });
    attempt(
        "credential store", [] { PlatformServices::setCredentialStore(std::make_shared<KeychainCredentialStore>()); });
}
