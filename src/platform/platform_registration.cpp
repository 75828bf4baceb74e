// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/platform_registration.h"

#include "common/error_text.h"
#include "common/logging_categories.h"
#include "platform/desktop_url_opener.h"
#include "platform/keychain_credential_store.h"
#if defined(Q_OS_WIN)
#include "platform/windows_run_key.h"
#elif defined(Q_OS_MACOS)
#include "platform/app_login_item.h"
#else
#include "platform/xdg_autostart.h"
#endif
#include "platform/platform_services.h"
#if defined(Q_OS_LINUX)
#include "platform/netlink_network_changes.h"
#else
#include "platform/qt_network_changes.h"
#endif
#include "platform/settings_preferences_store.h"
#include "platform/store_names.h"

// Fills PlatformServices with the implementations the preprocessor picks for this system.
// registerPlatformServices() passes each registration through here as a function, and whatever
// that throws ends as a warning, so one failing service does not keep the later ones from being
// registered.
void registerPlatformService(const char *service, const std::function<void()> &registration)
{
    try {
        registration();
    } catch (...) {
        // Line breaks in the error text are folded into spaces, which keeps the warning on one
        // line.
        qCWarning(lcPlatform, "could not register the %s: %s", service,
            qUtf8Printable(errorText(std::current_exception()).simplified()));
    }
}

std::shared_ptr<CredentialStore> systemCredentialStore(const QString &service)
{
    // No timeout is given, so each keychain job gets the constructor's default of 20 seconds.
    return std::make_shared<KeychainCredentialStore>(service);
}

void registerPlatformServices()
{
    // Both stores of one console under the same names, so that a secret left in the
    // preferences by an older version moves only into the keychain entries of the
    // console it came from.
    const StoreNames names = StoreNames::forThisBuild();
    // Capturing names by reference holds because the function is run before
    // registerPlatformService() returns.
    registerPlatformService("preferences store",
        [&names] { PlatformServices::setPreferencesStore(std::make_shared<SettingsPreferencesStore>(names)); });
    registerPlatformService("URL opener", [] { PlatformServices::setUrlOpener(std::make_shared<DesktopUrlOpener>()); });
    registerPlatformService("login startup", [] {
#if defined(Q_OS_WIN)
        PlatformServices::setLoginStartup(std::make_shared<WindowsRunKey>());
#elif defined(Q_OS_MACOS)
        PlatformServices::setLoginStartup(std::make_shared<AppLoginItem>());
#else
        // Taken on everything but Windows and macOS, while the monitor below tests for Linux:
        // another Unix gets XdgAutostart with QtNetworkChanges.
        PlatformServices::setLoginStartup(std::make_shared<XdgAutostart>());
#endif
    });
    registerPlatformService("credential store",
        [&names] { PlatformServices::setCredentialStore(systemCredentialStore(names.credentialService)); });
    registerPlatformService("network change monitor", [] {
#if defined(Q_OS_LINUX)
        // The constructor throws when the netlink socket cannot be opened or bound; the setter is
        // then not reached.
        PlatformServices::setNetworkChanges(std::make_shared<NetlinkNetworkChanges>());
#else
        PlatformServices::setNetworkChanges(std::make_shared<QtNetworkChanges>());
#endif
    });
}
