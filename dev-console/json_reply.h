// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace httplib {
struct Response;
}

namespace vantrel::devconsole {

void replyJson(httplib::Response &res, const nlohmann::json &body, int status = 200);

// Every refusal goes out this way: a non-200 status and {"message": "..."}.
void refuse(httplib::Response &res, int status, std::string_view message);

} // namespace vantrel::devconsole
