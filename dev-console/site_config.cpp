// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "site_config.h"

#include <fstream>
#include <stdexcept>

namespace vantrel::devconsole {

// Holds the site settings as one JSON object, built in or loaded from a file. Both factories
// ensure that ALLOW_REGISTER is a boolean if present, which the later lookup relies on. A file
// replaces the defaults as a whole: keys it leaves out stay absent.
SiteConfig::SiteConfig(nlohmann::json object)
    : m_object(std::move(object))
{ }

SiteConfig SiteConfig::defaults()
{
    // nlohmann::json turns a list of pairs that each start with a string into an object.
    return SiteConfig({
        { "SITE_NAME", "Vantrel" },
        { "SITE_DESCRIPTION", "Vantrel 本地开发控制台，用于在本机完整体验桌面客户端" },
        { "NOTICE", "" },
        { "LOGO_URL", "" },
        { "ALLOW_REGISTER", true },
    });
}

SiteConfig SiteConfig::fromFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read site configuration " + file.string());
    // With exceptions switched off, bad syntax yields a discarded value, which lets the error
    // below name the file.
    auto object = nlohmann::json::parse(in, nullptr, false);
    if (object.is_discarded())
        throw std::runtime_error("site configuration " + file.string() + " is not valid JSON");
    if (!object.is_object())
        throw std::runtime_error("site configuration " + file.string() + " must be a JSON object");
    if (object.contains("ALLOW_REGISTER") && !object["ALLOW_REGISTER"].is_boolean())
        throw std::runtime_error("ALLOW_REGISTER in " + file.string() + " must be true or false");
    return SiteConfig(std::move(object));
}

bool SiteConfig::allowsRegistration() const
{
    const auto it = m_object.find("ALLOW_REGISTER");
    // get<bool>() throws on any other type, so a new way to build this object must check the key
    // as fromFile does.
    return it == m_object.end() || it->get<bool>();
}

} // namespace vantrel::devconsole
