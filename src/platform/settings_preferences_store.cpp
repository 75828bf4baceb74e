// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/settings_preferences_store.h"

#include "platform/store_error.h"

SettingsPreferencesStore::SettingsPreferencesStore(const StoreNames &names)
    : _application(names.preferencesApplication)
{
    _open();
}

SettingsPreferencesStore::SettingsPreferencesStore(const QString &iniFile)
    : _iniFile(iniFile)
{
    _open();
}

void SettingsPreferencesStore::_open()
{
    _settings.reset();
    if (_iniFile.isEmpty())
        _settings = std::make_unique<QSettings>(
            QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantrel"), _application);
    else
        _settings = std::make_unique<QSettings>(_iniFile, QSettings::IniFormat);
}

std::optional<QString> SettingsPreferencesStore::value(const QString &key) const
{
    const QVariant stored = _settings->value(key);
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

void SettingsPreferencesStore::setValue(const QString &key, const QString &value)
{
    _change(key, value);
}

void SettingsPreferencesStore::remove(const QString &key)
{
    _change(key, QVariant());
}

void SettingsPreferencesStore::_change(const QString &key, const QVariant &value)
{
    const QVariant previous = _settings->value(key);
    const auto apply = [this, &key](const QVariant &v) {
        if (v.isValid())
            _settings->setValue(key, v);
        else
            _settings->remove(key);
    };
    apply(value);
    _settings->sync();
    if (_settings->status() == QSettings::NoError)
        return;
    // QSettings keeps a change it could not write and would read it back: a node
    // identifier made on a start whose store is unwritable would then pass for a
    // stored one, and the next start would make another.
    apply(previous);
    const QString file = _settings->fileName();
    _open();
    throw StoreError(QStringLiteral("无法保存偏好设置：%1").arg(file));
}
