// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/settings_preferences_store.h"

#include "platform/store_error.h"

SettingsPreferencesStore::SettingsPreferencesStore()
    : _settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel"))
{ }

SettingsPreferencesStore::SettingsPreferencesStore(const QString &iniFile)
    : _settings(iniFile, QSettings::IniFormat)
{ }

std::optional<QString> SettingsPreferencesStore::value(const QString &key) const
{
    const QVariant stored = _settings.value(key);
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

void SettingsPreferencesStore::setValue(const QString &key, const QString &value)
{
    _settings.setValue(key, value);
    _commit();
}

void SettingsPreferencesStore::remove(const QString &key)
{
    _settings.remove(key);
    _commit();
}

void SettingsPreferencesStore::_commit()
{
    _settings.sync();
    if (_settings.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("无法保存偏好设置：%1").arg(_settings.fileName()));
}
