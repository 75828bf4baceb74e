// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/json.h"
#include "console/cookie_jar.h"
#include "console/request_limits.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class HttpResponse;

// The client of the console's HTTP API and keeper of the stored sign-in.
class ApiService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ApiService is owned by the application root")

public:
    explicit ApiService(QString baseUrl = getServerUrl(), RequestLimits limits = {}, QObject *parent = nullptr);

    static QString getServerUrl();
    // The console this client talks to, as it was made.
    QString baseUrl() const { return _baseUrl; }

    QCoro::Task<> init();
    QCoro::Task<bool> hasAuth();
    QCoro::Task<> clearAuth();

    QCoro::Task<Json> getSiteConfig();
    QCoro::Task<QString> loginAndConfigure(QString email, QString password);
    QCoro::Task<QString> registerAndConfigure(QString email, QString password, QString name);
    QCoro::Task<> sendEmailOtp(QString email);
    QCoro::Task<QString> otpLoginAndConfigure(QString email, QString otp);

    QCoro::Task<Json> signIn(QString email, QString password);
    QCoro::Task<Json> signUp(QString email, QString password, QString name);
    QCoro::Task<Json> signInWithOtp(QString email, QString otp);
    QCoro::Task<Json> getOrCreateLocalNodeGroup();

private:
    // The session cookie is a credential: no caller reads it, only the tests' probe.
    friend class ApiServiceProbe;

    QString _cookieHeader() const;
    QCoro::Task<> _saveCookies();
    void _extractCookies(const HttpResponse &response);

    // One sign-in, sign-up or code sign-in named `request`: the console's cookies
    // are taken and stored on success; any other status is refused.
    QCoro::Task<Json> _signInRequest(QString path, Json body, QString request);
    // The rest of every sign-in flow: the local node group, then its token stored.
    QCoro::Task<QString> _configureAfter(QCoro::Task<Json> signingIn);

    QString _baseUrl;
    CookieJar _cookies;
    RequestLimits _limits;
};
