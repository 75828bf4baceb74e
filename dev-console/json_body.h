// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
}

namespace vantrel::devconsole {

// A request body that parsed as a JSON object and carries the asked-for
// string fields.
// nlohmann::json's noexcept move checks its invariant with an assert, which
// clang-tidy reads as a throw.
class JsonBody // NOLINT(bugprone-exception-escape)
{
public:
    // On any failure the 400 refusal is already written to `res` and nullopt
    // comes back, so handlers just return.
    static std::optional<JsonBody> read(
        const httplib::Request &req, httplib::Response &res, std::initializer_list<const char *> stringFields);

    const std::string &text(const std::string &field) const { return m_strings.at(field); }
    const nlohmann::json &object() const { return m_object; }

private:
    nlohmann::json m_object;
    std::map<std::string, std::string> m_strings;
};

} // namespace vantrel::devconsole
