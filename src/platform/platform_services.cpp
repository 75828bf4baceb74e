// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/platform_services.h"

#include "platform/store_error.h"

namespace {
// Keeps one shared pointer per backend for the whole process. The setters move a backend into its
// slot, and the getters read the slot on each call and hand out a reference, a raw pointer or a
// bool without sharing ownership. A backend therefore has to stay registered, or be owned
// elsewhere, for as long as a caller uses what it was given.
struct Registry {
    std::shared_ptr<CredentialStore> credentials;
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<LoginStartup> loginStartup;
    std::shared_ptr<SystemTray> systemTray;
    std::shared_ptr<NetworkChanges> networkChanges;
};

Registry &registry()
{
    // Built on the first call with every slot null, so a setter works however early it runs.
    static Registry instance;
    return instance;
}

template <typename T> T &require(const std::shared_ptr<T> &service, const char *what)
{
    // An empty slot becomes an exception here, so the reference returned below is never made from
    // null.
    if (!service)
        throw StoreError(QStringLiteral("%1不可用").arg(QString::fromUtf8(what)));
    return *service;
}
}

namespace PlatformServices {
void setCredentialStore(std::shared_ptr<CredentialStore> store)
{
    registry().credentials = std::move(store);
}
void setPreferencesStore(std::shared_ptr<PreferencesStore> store)
{
    registry().preferences = std::move(store);
}
void setUrlOpener(std::shared_ptr<UrlOpener> opener)
{
    registry().urlOpener = std::move(opener);
}
void setLoginStartup(std::shared_ptr<LoginStartup> startup)
{
    registry().loginStartup = std::move(startup);
}
void setSystemTray(std::shared_ptr<SystemTray> tray)
{
    registry().systemTray = std::move(tray);
}
void setNetworkChanges(std::shared_ptr<NetworkChanges> changes)
{
    registry().networkChanges = std::move(changes);
}

CredentialStore &credentialStore()
{
    return require(registry().credentials, "凭据存储");
}
PreferencesStore &preferencesStore()
{
    return require(registry().preferences, "偏好设置存储");
}
UrlOpener &urlOpener()
{
    return require(registry().urlOpener, "浏览器打开服务");
}
LoginStartup &loginStartup()
{
    return require(registry().loginStartup, "开机启动设置");
}
bool systemTrayAvailable()
{
    return registry().systemTray && registry().systemTray->isAvailable();
}
NetworkChanges *networkChanges()
{
    return registry().networkChanges.get();
}
}
