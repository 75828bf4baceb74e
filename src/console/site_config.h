// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/json.h"

#include <QString>

#include <optional>

// The console's public site configuration as the login screen reads it: five keys,
// each with the value it takes while the configuration is missing, or the key is
// absent or null.
class SiteConfig
{
public:
    // Not loaded: every key takes its default.
    SiteConfig() = default;
    explicit SiteConfig(Json map);

    QString siteName() const;
    QString siteDescription() const;
    QString notice() const;
    QString logoUrl() const;
    bool allowRegister() const;

private:
    // A value that is present but not text counts as absent: the screen has no
    // way to show a number or a list as a name or a notice.
    QString _text(const char *key, const QString &fallback) const;
    const Json *_value(const char *key) const;

    std::optional<Json> _map;
};
