// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The requests of ApiService; its state and the stored sign-in are in api_service.cpp.
#include "console/api_service.h"

#include "console/answer_error.h"
#include "console/api_exception.h"
#include "console/http_answer.h"
#include "console/network_access.h"
#include "platform/stored_credentials.h"
#include "platform/stored_keys.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <optional>

namespace {

QCoro::Task<HttpAnswer> get(const QString &url, RequestLimits limits)
{
    co_return co_await HttpAnswer::receive(NetworkAccess::manager().get(NetworkAccess::request(QUrl(url))), limits);
}

QCoro::Task<HttpAnswer> post(QNetworkRequest request, QByteArray body, RequestLimits limits)
{
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    co_return co_await HttpAnswer::receive(NetworkAccess::manager().post(request, body), limits);
}

// Compact, with characters outside ASCII written as themselves, in UTF-8.
QByteArray compact(const Json &body)
{
    return QByteArray::fromStdString(body.dump());
}

// The fixed text of a refused request: its name, "失败" and the status.
QString failedWith(const QString &request, int status)
{
    return request + QStringLiteral("失败 (") + QString::number(status) + u')';
}

// The field as text; nothing when it is missing or null. Any other type is a
// broken answer, named without its value.
std::optional<QString> optionalText(const Json &object, const char *field, const QString &request)
{
    const auto found = object.find(field);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw AnswerError::wrongType(request, field);
    return QString::fromStdString(found->get<std::string>());
}

// The console's own `message` when it sends one, else the fixed text. A body
// that is not a JSON object, or a message that is not text, is a broken answer
// rather than a refusal.
ApiException refusal(const HttpAnswer &answer, const QString &request)
{
    const Json error = answer.body().isEmpty() ? Json::object() : answer.jsonObject(request);
    return ApiException(optionalText(error, "message", request).value_or(failedWith(request, answer.status())));
}

const QString siteConfigRequest = QStringLiteral("获取站点配置");
const QString nodeGroupRequest = QStringLiteral("创建本地节点组");

} // namespace

QCoro::Task<Json> ApiService::getSiteConfig()
{
    const HttpAnswer answer = co_await get(_baseUrl + QStringLiteral("/api/system/config/site"), _limits);
    if (answer.status() != 200)
        co_return Json::object();
    co_return answer.jsonObject(siteConfigRequest);
}

QCoro::Task<Json> ApiService::signIn(QString email, QString password)
{
    return _signInRequest(QStringLiteral("/api/auth/sign-in/email"),
        Json::object({ { "email", email.toStdString() }, { "password", password.toStdString() } }),
        QStringLiteral("登录"));
}

QCoro::Task<Json> ApiService::signUp(QString email, QString password, QString name)
{
    return _signInRequest(QStringLiteral("/api/auth/sign-up/email"),
        Json::object({ { "email", email.toStdString() }, { "password", password.toStdString() },
            { "name", name.toStdString() } }),
        QStringLiteral("注册"));
}

QCoro::Task<Json> ApiService::signInWithOtp(QString email, QString otp)
{
    return _signInRequest(QStringLiteral("/api/auth/sign-in/email-otp"),
        Json::object({ { "email", email.toStdString() }, { "otp", otp.toStdString() } }), QStringLiteral("验证码登录"));
}

QCoro::Task<> ApiService::sendEmailOtp(QString email)
{
    const Json body = Json::object({ { "email", email.toStdString() }, { "type", "sign-in" } });
    const HttpAnswer answer = co_await post(
        NetworkAccess::request(QUrl(_baseUrl + QStringLiteral("/api/auth/email-otp/send-verification-otp"))),
        compact(body), _limits);
    if (answer.status() != 200)
        throw refusal(answer, QStringLiteral("发送验证码"));
}

QCoro::Task<Json> ApiService::getOrCreateLocalNodeGroup()
{
    QNetworkRequest request = NetworkAccess::request(QUrl(_baseUrl + QStringLiteral("/api/node/group/local")));
    // The one request that carries the console's cookies. They were read from
    // the header bytes as Latin-1, so going back that way restores those bytes.
    if (!_cookies.isEmpty())
        request.setRawHeader("Cookie", _cookieHeader().toLatin1());
    const HttpAnswer answer = co_await post(request, QByteArray(), _limits);
    if (answer.status() != 200)
        throw ApiException(failedWith(nodeGroupRequest, answer.status()));
    co_return answer.jsonObject(nodeGroupRequest);
}

QCoro::Task<QString> ApiService::loginAndConfigure(QString email, QString password)
{
    return _configureAfter(signIn(std::move(email), std::move(password)));
}

QCoro::Task<QString> ApiService::registerAndConfigure(QString email, QString password, QString name)
{
    return _configureAfter(signUp(std::move(email), std::move(password), std::move(name)));
}

QCoro::Task<QString> ApiService::otpLoginAndConfigure(QString email, QString otp)
{
    return _configureAfter(signInWithOtp(std::move(email), std::move(otp)));
}

QCoro::Task<Json> ApiService::_signInRequest(QString path, Json body, QString request)
{
    const HttpAnswer answer = co_await post(NetworkAccess::request(QUrl(_baseUrl + path)), compact(body), _limits);
    if (answer.status() != 200)
        throw refusal(answer, request);
    _extractCookies(answer.reply());
    co_await _saveCookies();
    co_return answer.jsonObject(request);
}

QCoro::Task<QString> ApiService::_configureAfter(QCoro::Task<Json> signingIn)
{
    co_await std::move(signingIn);
    const Json group = co_await getOrCreateLocalNodeGroup();
    // A token that is missing or null is as broken as one of another type: the
    // flow ends before anything is stored.
    const std::optional<QString> token = optionalText(group, "token", nodeGroupRequest);
    if (!token)
        throw AnswerError::wrongType(nodeGroupRequest, "token");
    co_await StoredCredentials::write(StoredKeys::token, *token);
    co_return *token;
}
