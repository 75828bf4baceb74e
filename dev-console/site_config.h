// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>

namespace vantrel::devconsole {

// The object served at /api/system/config/site, passed through as given.
class SiteConfig
{
public:
    static SiteConfig defaults();
    // Throws std::runtime_error with a readable reason for a missing, unreadable
    // or malformed file.
    static SiteConfig fromFile(const std::filesystem::path &file);

    const nlohmann::json &object() const { return m_object; }
    // Registration stays open unless the configuration says ALLOW_REGISTER: false.
    bool allowsRegistration() const;

private:
    explicit SiteConfig(nlohmann::json object);

    nlohmann::json m_object;
};

} // namespace vantrel::devconsole
