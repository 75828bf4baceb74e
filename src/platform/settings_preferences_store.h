// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/preferences_store.h"

#include <QSettings>

// QSettings in the native format: a plist on macOS, the registry on Windows, an
// ini file under the user's config folder on Linux.
class SettingsPreferencesStore : public PreferencesStore
{
public:
    SettingsPreferencesStore();
    explicit SettingsPreferencesStore(const QString &iniFile);

    std::optional<QString> value(const QString &key) const override;
    void setValue(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    void _commit();

    mutable QSettings _settings;
};
