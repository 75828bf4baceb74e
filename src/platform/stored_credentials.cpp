// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/stored_credentials.h"

#include "platform/platform_services.h"

namespace StoredCredentials {

QCoro::Task<std::optional<QString>> read(QString key)
{
    auto &credentials = PlatformServices::credentialStore();
    const std::optional<QString> value = co_await credentials.read(key);
    auto &preferences = PlatformServices::preferencesStore();
    const std::optional<QString> legacy = preferences.value(key);
    if (value) {
        // A move that wrote the secret but could not remove the old copy left it in
        // the clear: every read tries again until it is gone.
        if (legacy)
            preferences.remove(key);
        co_return value;
    }
    if (!legacy)
        co_return std::nullopt;
    // Written first, removed second: a failure in between leaves a copy, never none.
    co_await credentials.write(key, *legacy);
    preferences.remove(key);
    co_return legacy;
}

QCoro::Task<> write(QString key, QString value)
{
    co_await PlatformServices::credentialStore().write(key, value);
}

QCoro::Task<> remove(QString key)
{
    co_await PlatformServices::credentialStore().remove(key);
    auto &preferences = PlatformServices::preferencesStore();
    if (preferences.value(key))
        preferences.remove(key);
}

}
