// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The requests of ApiService; its state and the stored sign-in are in api_service.cpp.
#include "console/api_service.h"

#include "console/api_exception.h"
#include "console/http_answer.h"
#include "console/network_access.h"
#include "platform/stored_credentials.h"
#include "platform/stored_keys.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

QNetworkRequest consoleRequest(const QString &url)
{
    QNetworkRequest request { QUrl(url) };
    // Cookies are ours to send: Qt neither adds nor keeps any.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

QCoro::Task<HttpAnswer> get(QNetworkRequest request)
{
    co_return co_await HttpAnswer::receive(NetworkAccess::manager().get(request));
}

QCoro::Task<HttpAnswer> post(QNetworkRequest request, QByteArray body)
{
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    co_return co_await HttpAnswer::receive(NetworkAccess::manager().post(request, body));
}

// Compact, with characters outside ASCII written as themselves, in UTF-8.
QByteArray compact(const Json &body)
{
    return QByteArray::fromStdString(body.dump());
}

QString withStatus(const QString &failure, int status)
{
    return failure + QStringLiteral(" (") + QString::number(status) + u')';
}

// The console's own `message` when it sends one, else the fixed text. A body
// that is not a JSON object, or a message that is not text, throws nlohmann's
// error instead: that is a broken answer, not a refusal.
ApiException refusal(const HttpAnswer &answer, const QString &failure)
{
    const Json error = answer.body().isEmpty() ? Json::object() : answer.jsonObject();
    const auto message = error.find("message");
    if (message == error.end() || message->is_null())
        return ApiException(withStatus(failure, answer.status()));
    return ApiException(QString::fromStdString(message->get<std::string>()));
}

} // namespace

QCoro::Task<Json> ApiService::getSiteConfig()
{
    const HttpAnswer answer = co_await get(consoleRequest(_baseUrl + QStringLiteral("/api/system/config/site")));
    if (answer.status() != 200)
        co_return Json::object();
    co_return answer.jsonObject();
}

QCoro::Task<Json> ApiService::signIn(QString email, QString password)
{
    return _signInRequest(QStringLiteral("/api/auth/sign-in/email"),
        Json::object({ { "email", email.toStdString() }, { "password", password.toStdString() } }),
        QStringLiteral("登录失败"));
}

QCoro::Task<Json> ApiService::signUp(QString email, QString password, QString name)
{
    return _signInRequest(QStringLiteral("/api/auth/sign-up/email"),
        Json::object({ { "email", email.toStdString() }, { "password", password.toStdString() },
            { "name", name.toStdString() } }),
        QStringLiteral("注册失败"));
}

QCoro::Task<Json> ApiService::signInWithOtp(QString email, QString otp)
{
    return _signInRequest(QStringLiteral("/api/auth/sign-in/email-otp"),
        Json::object({ { "email", email.toStdString() }, { "otp", otp.toStdString() } }),
        QStringLiteral("验证码登录失败"));
}

QCoro::Task<> ApiService::sendEmailOtp(QString email)
{
    const Json body = Json::object({ { "email", email.toStdString() }, { "type", "sign-in" } });
    const HttpAnswer answer = co_await post(
        consoleRequest(_baseUrl + QStringLiteral("/api/auth/email-otp/send-verification-otp")), compact(body));
    if (answer.status() != 200)
        throw refusal(answer, QStringLiteral("发送验证码失败"));
}

QCoro::Task<Json> ApiService::getOrCreateLocalNodeGroup()
{
    QNetworkRequest request = consoleRequest(_baseUrl + QStringLiteral("/api/node/group/local"));
    // The one request that carries the console's cookies. They were read from
    // the header bytes as Latin-1, so going back that way restores those bytes.
    if (!_cookies.isEmpty())
        request.setRawHeader("Cookie", _cookieHeader().toLatin1());
    const HttpAnswer answer = co_await post(std::move(request), QByteArray());
    if (answer.status() != 200)
        throw ApiException(withStatus(QStringLiteral("创建本地节点组失败"), answer.status()));
    co_return answer.jsonObject();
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

QCoro::Task<Json> ApiService::_signInRequest(QString path, Json body, QString failure)
{
    const HttpAnswer answer = co_await post(consoleRequest(_baseUrl + path), compact(body));
    if (answer.status() != 200)
        throw refusal(answer, failure);
    _extractCookies(answer.reply());
    co_await _saveCookies();
    co_return answer.jsonObject();
}

QCoro::Task<QString> ApiService::_configureAfter(QCoro::Task<Json> signingIn)
{
    co_await std::move(signingIn);
    const Json group = co_await getOrCreateLocalNodeGroup();
    // A missing token counts as null: either way nlohmann's type error ends the
    // flow before anything is stored.
    const auto token = group.find("token");
    const QString value = QString::fromStdString((token == group.end() ? Json() : *token).get<std::string>());
    co_await StoredCredentials::write(StoredKeys::token, value);
    co_return value;
}
