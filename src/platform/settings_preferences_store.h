// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/preferences_store.h"
#include "platform/store_names.h"

#include <QSettings>
#include <QString>

#include <memory>

// QSettings in the native format: a plist on macOS, the registry on Windows, an
// ini file under the user's config folder on Linux, under the organisation
// "Vantrel" and the application that the store names give.
class SettingsPreferencesStore : public PreferencesStore
{
public:
    explicit SettingsPreferencesStore(const StoreNames &names);
    explicit SettingsPreferencesStore(const QString &iniFile);

    std::optional<QString> value(const QString &key) const override;
    void setValue(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    // Changes one key (an invalid value removes it) and writes the store; when the
    // write fails the key is back as it was and StoreError is thrown.
    void _change(const QString &key, const QVariant &value);
    // A QSettings reports the first write it could not do for the rest of its life;
    // a fresh one reports only what comes after.
    void _open();

    QString _application; // of the native store
    QString _iniFile; // empty: the native store
    std::unique_ptr<QSettings> _settings;
};
