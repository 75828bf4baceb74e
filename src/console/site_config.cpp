// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/site_config.h"

// Reads the login screen's settings out of a JSON map. The getters go through _value, which gives
// null for a configuration not loaded, a map that is no object, and a key that is absent or null,
// so these cases share one default. The returned pointer leads into _map and lives no longer than
// it.
SiteConfig::SiteConfig(Json map)
    : _map(std::move(map))
{ }

const Json *SiteConfig::_value(const char *key) const
{
    if (!_map || !_map->is_object())
        return nullptr;
    const auto it = _map->find(key);
    if (it == _map->end() || it->is_null())
        return nullptr;
    return &*it;
}

QString SiteConfig::_text(const char *key, const QString &fallback) const
{
    const Json *value = _value(key);
    if (!value || !value->is_string())
        return fallback;
    return QString::fromStdString(value->get<std::string>());
}

QString SiteConfig::siteName() const
{
    // Only a missing or non-text name falls back; an empty string is returned as it is.
    return _text("SITE_NAME", QStringLiteral("Vantrel"));
}

QString SiteConfig::siteDescription() const
{
    return _text("SITE_DESCRIPTION", QString());
}

QString SiteConfig::notice() const
{
    return _text("NOTICE", QString());
}

QString SiteConfig::logoUrl() const
{
    return _text("LOGO_URL", QString());
}

bool SiteConfig::allowRegister() const
{
    const Json *value = _value("ALLOW_REGISTER");
    if (!value)
        return true;
    if (value->is_boolean())
        return value->get<bool>();
    // is_number_integer() also holds for unsigned numbers, which are read as such so that large
    // ones keep their value. 0 gives false, 2 gives true.
    if (value->is_number_integer())
        return value->is_number_unsigned() ? value->get<std::uint64_t>() != 0 : value->get<std::int64_t>() != 0;
    // Compared exactly: "TRUE" or "yes" gives false.
    if (value->is_string()) {
        const std::string &text = value->get_ref<const std::string &>();
        return text == "true" || text == "1";
    }
    // A number with a fraction or exponent, a list or an object: offered.
    return true;
}
