// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "console/site_config.h"
#include "logo/logo_fetcher.h"
#include "logo/logo_picture.h"

#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class ApiService;
class QTimer;

// The login screen's state: the site's branding, the two ways in (password or
// e-mail code), the input checks, the shared busy flag, the error text and the
// resend countdown. Created with the screen and gone with it; an answer that
// arrives later changes nothing, but a sign-in that succeeds still reports it.
class LoginPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(ApiService *apiService READ apiService WRITE setApiService NOTIFY apiServiceChanged)
    Q_PROPERTY(
        QJSValue loginSuccessHandler READ loginSuccessHandler WRITE setLoginSuccessHandler NOTIFY apiServiceChanged)

    Q_PROPERTY(QString email MEMBER _email NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER _password NOTIFY fieldsChanged)
    Q_PROPERTY(QString name MEMBER _name NOTIFY fieldsChanged)
    Q_PROPERTY(QString otp MEMBER _otp NOTIFY fieldsChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString tab READ tab NOTIFY changed)
    Q_PROPERTY(bool isRegister READ isRegister NOTIFY changed)
    Q_PROPERTY(bool otpSent READ otpSent NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)

    Q_PROPERTY(QString siteName READ siteName NOTIFY changed)
    Q_PROPERTY(QString siteDescription READ siteDescription NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)
    Q_PROPERTY(bool allowRegister READ allowRegister NOTIFY changed)
    Q_PROPERTY(QString logoMode READ logoMode NOTIFY changed)
    Q_PROPERTY(LogoPicture logo READ logo NOTIFY changed)

    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool canSubmitOtp READ canSubmitOtp NOTIFY changed)

public:
    static constexpr int resendSeconds = 60;

    explicit LoginPageState(QObject *parent = nullptr);
    ~LoginPageState() override;

    ApiService *apiService() const { return _apiService; }
    void setApiService(ApiService *apiService);
    // Called after a sign-in succeeded, even when the screen has closed by then.
    void setOnLoginSuccess(std::function<void()> onLoginSuccess) { _onLoginSuccess = std::move(onLoginSuccess); }
    QJSValue loginSuccessHandler() const { return _loginSuccessHandler; }
    void setLoginSuccessHandler(const QJSValue &handler);

    bool loading() const { return _loading; }
    QString error() const { return _error; }
    QString tab() const { return _tab; }
    bool isRegister() const { return _isRegister; }
    bool otpSent() const { return _otpSent; }
    int countdown() const { return _countdown; }

    QString siteName() const { return _siteConfig.siteName(); }
    QString siteDescription() const { return _siteConfig.siteDescription(); }
    QString notice() const { return _siteConfig.notice(); }
    QString logoUrl() const { return _siteConfig.logoUrl(); }
    bool allowRegister() const { return _siteConfig.allowRegister(); }
    // "placeholder", "pending" (an empty 64 x 64 area), "svg" or "image".
    QString logoMode() const;
    // The fetched logo; null until it has arrived, and when it was refused.
    LogoPicture logo() const { return _logo; }

    QString subtitle() const;
    QString sendLabel() const;
    bool canSend() const { return !_loading && _countdown == 0; }
    bool canSubmitOtp() const { return !_loading && _otpSent; }

    Q_INVOKABLE void selectTab(const QString &tab);
    Q_INVOKABLE void toggleRegister();
    Q_INVOKABLE void submitPassword();
    Q_INVOKABLE void sendOtp();
    Q_INVOKABLE void submitOtp();

    void classBegin() override { }
    // The screen is complete: its site configuration starts loading.
    void componentComplete() override;

Q_SIGNALS:
    void apiServiceChanged();
    void fieldsChanged();
    void changed();

private:
    // The tests await each request as the task the screen runs detached and drive
    // the countdown's tick and the logo's deadline; the fields go through properties.
    friend class TestLoginPageState;

    QCoro::Task<> _loadSiteConfig();
    QCoro::Task<> _loadLogo();
    QCoro::Task<> _submitPassword();
    QCoro::Task<> _sendOtp();
    QCoro::Task<> _submitOtp();
    void _tick();
    void _stopTimer();
    // Sets the error, or clears it with an empty text.
    void _setError(const QString &error);
    // Runs one request of the screen: busy while it runs, its failure in the error
    // box. True when it succeeded, whether or not the screen is still there.
    template <typename T> QCoro::Task<bool> _request(QCoro::Task<T> request);
    // A request that signs in; its success is reported to whoever made the screen.
    QCoro::Task<> _signIn(QCoro::Task<QString> signingIn);
    void _startCountdown();
    // The console the screen signs in to, which decides whether a plain http logo
    // may be fetched.
    QString _consoleUrl() const;

    QPointer<ApiService> _apiService;
    std::function<void()> _onLoginSuccess;
    QJSValue _loginSuccessHandler;

    QString _email;
    QString _password;
    QString _name;
    QString _otp;
    bool _loading = false;
    QString _error;
    QString _tab = QStringLiteral("password");
    bool _isRegister = false;
    bool _otpSent = false;
    int _countdown = 0;
    QTimer *_timer = nullptr;
    SiteConfig _siteConfig;
    LogoPicture _logo;
    bool _logoFailed = false;
    // How long the logo's transfer may take in all.
    std::chrono::milliseconds _logoDeadline = LogoFetcher::transferDeadline;
};
