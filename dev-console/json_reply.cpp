// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "json_reply.h"

#include <httplib.h>

namespace vantrel::devconsole {

// Writes JSON replies with their status; refuse() wraps its message in an object and uses
// replyJson(), where invalid UTF-8 is replaced instead of making dump() throw.
void replyJson(httplib::Response &res, const nlohmann::json &body, int status)
{
    res.status = status;
    res.set_content(
        body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json; charset=utf-8");
}

void refuse(httplib::Response &res, int status, std::string_view message)
{
    replyJson(res, { { "message", message } }, status);
}

} // namespace vantrel::devconsole
