// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/secret_service_restarts.h"

#include <QDBusConnection>

#include <dlfcn.h>

SecretServiceRestarts::SecretServiceRestarts(QObject *parent)
    : QObject(parent)
    , _watcher(QStringLiteral("org.freedesktop.secrets"), QDBusConnection::sessionBus(),
          QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [] { forgetConnection(); });
}

bool SecretServiceRestarts::forgetConnection()
{
    // QtKeychain loads libsecret on its first job; before that there is no
    // connection to drop, and loading it here would only cost start-up time.
    void *library = dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return false;
    using Disconnect = void (*)();
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym hands back a data pointer.
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "secret_service_disconnect"));
    if (disconnect)
        disconnect();
    dlclose(library);
    return disconnect != nullptr;
}
