// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "json_body.h"

#include "json_reply.h"

#include <httplib.h>

namespace vantrel::devconsole {

// Parses a request body and checks it in stages, stopping at the first failure with a refusal that
// names the problem. Only the fields listed by the caller are copied for text(), which throws for
// others.
std::optional<JsonBody> JsonBody::read(
    const httplib::Request &req, httplib::Response &res, std::initializer_list<const char *> stringFields)
{
    JsonBody body;
    // The false turns off exceptions, so malformed input comes back as a discarded value that is
    // tested next.
    body.m_object = nlohmann::json::parse(req.body, nullptr, false);
    if (body.m_object.is_discarded()) {
        refuse(res, 400, "请求内容不是有效的 JSON");
        return std::nullopt;
    }
    if (!body.m_object.is_object()) {
        refuse(res, 400, "请求内容必须是 JSON 对象");
        return std::nullopt;
    }
    for (const char *field : stringFields) {
        const auto it = body.m_object.find(field);
        if (it == body.m_object.end()) {
            refuse(res, 400, std::string("缺少字段 ") + field);
            return std::nullopt;
        }
        if (!it->is_string()) {
            refuse(res, 400, std::string("字段 ") + field + " 必须是字符串");
            return std::nullopt;
        }
        body.m_strings.emplace(field, it->get<std::string>());
    }
    return body;
}

} // namespace vantrel::devconsole
