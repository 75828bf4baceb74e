// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/console_answers.h"

#include "console/answer_error.h"
#include "console/api_exception.h"
#include "console/http_response.h"

#include <optional>

namespace {

const QString siteConfigRequest = QStringLiteral("获取站点配置");
const QString nodeGroupRequest = QStringLiteral("创建本地节点组");

// The fixed text of a refused request: its name, "失败" and the status.
QString failedWith(const QString &request, int status)
{
    return request + QStringLiteral("失败 (") + QString::number(status) + u')';
}

// The field as text; nothing when it is missing or null. Any other type is a
// broken response, named without its value.
std::optional<QString> optionalText(const Json &object, const char *field, const QString &request)
{
    const auto found = object.find(field);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw AnswerError::wrongType(request, field);
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

namespace ConsoleAnswers {

Json siteConfig(const HttpResponse &response)
{
    if (response.status() != 200)
        return Json::object();
    return response.jsonObject(siteConfigRequest);
}

void checkAccepted(const HttpResponse &response, const QString &request)
{
    if (response.status() == 200)
        return;
    // A body that is not a JSON object, or a message that is not text, is a broken
    // response rather than a refusal.
    const Json error = response.body().isEmpty() ? Json::object() : response.jsonObject(request);
    throw ApiException(optionalText(error, "message", request).value_or(failedWith(request, response.status())));
}

Json nodeGroup(const HttpResponse &response)
{
    if (response.status() != 200)
        throw ApiException(failedWith(nodeGroupRequest, response.status()));
    return response.jsonObject(nodeGroupRequest);
}

QString token(const Json &group)
{
    // A token that is missing or null is as broken as one of another type.
    const std::optional<QString> token = optionalText(group, "token", nodeGroupRequest);
    if (!token)
        throw AnswerError::wrongType(nodeGroupRequest, "token");
    return *token;
}

}
