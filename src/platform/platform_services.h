// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/credential_store.h"
#include "platform/login_startup.h"
#include "platform/network_changes.h"
#include "platform/preferences_store.h"
#include "platform/system_tray.h"
#include "platform/url_opener.h"

#include <memory>

// The platform backends of this process. The launcher registers the real ones at
// start-up, tests register fakes; asking for one that is not registered throws
// StoreError, which reaches the caller like any other store failure.
namespace PlatformServices {
void setCredentialStore(std::shared_ptr<CredentialStore> store);
void setPreferencesStore(std::shared_ptr<PreferencesStore> store);
void setUrlOpener(std::shared_ptr<UrlOpener> opener);
void setLoginStartup(std::shared_ptr<LoginStartup> startup);
void setSystemTray(std::shared_ptr<SystemTray> tray);
void setNetworkChanges(std::shared_ptr<NetworkChanges> changes);

CredentialStore &credentialStore();
PreferencesStore &preferencesStore();
UrlOpener &urlOpener();
LoginStartup &loginStartup();
// Whether the desktop shows a tray at this moment. Optional like the network
// changes: a launcher that registered no tray has none to offer.
bool systemTrayAvailable();
// Optional, unlike the stores: without it the addresses are read at each start
// only; null when none is registered.
NetworkChanges *networkChanges();
}
