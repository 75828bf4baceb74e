// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/login_page_state.h"

#include "common/error_text.h"
#include "common/uncaught_error.h"
#include "console/api_exception.h"
#include "console/api_service.h"
#include "logo/logo_fetcher.h"

#include <QTimer>

namespace {

// The screen's own texts.
const QString fillAllFields = QStringLiteral("请填写所有必填项");
const QString enterName = QStringLiteral("请输入姓名");
const QString enterEmail = QStringLiteral("请输入邮箱");
const QString fillEmailAndCode = QStringLiteral("请填写邮箱和验证码");

// What the user sees of a failure: the console's own message, or the failure's
// own text, with nothing added.
QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message;
    } catch (...) {
        return errorText(std::current_exception());
    }
}

}

LoginPageState::LoginPageState(QObject *parent)
    : QObject(parent)
{ }

// The countdown timer is a child and goes with the screen.
LoginPageState::~LoginPageState() = default;

void LoginPageState::setApiService(ApiService *apiService)
{
    if (_apiService == apiService)
        return;
    _apiService = apiService;
    Q_EMIT apiServiceChanged();
}

void LoginPageState::setLoginSuccessHandler(const QJSValue &handler)
{
    _loginSuccessHandler = handler;
    // The handler is a method of the root, which outlives this screen, so a
    // sign-in that ends after the screen has closed can still call it.
    _onLoginSuccess = [handler]() mutable {
        if (handler.isCallable())
            handler.call();
    };
    Q_EMIT apiServiceChanged();
}

void LoginPageState::componentComplete()
{
    runDetached("LoginPageState::_loadSiteConfig", _loadSiteConfig());
}

QString LoginPageState::logoMode() const
{
    const QString url = logoUrl();
    if (url.isEmpty() || !LogoFetcher::mayFetch(url, _consoleUrl()) || _logoFailed)
        return QStringLiteral("placeholder");
    if (_logo.isNull())
        return QStringLiteral("pending");
    return _logo.isSvg() ? QStringLiteral("svg") : QStringLiteral("image");
}

QString LoginPageState::_consoleUrl() const
{
    return _apiService ? _apiService->baseUrl() : ApiService::getServerUrl();
}

QString LoginPageState::subtitle() const
{
    QString description = siteDescription();
    if (!description.isEmpty())
        return description;
    if (_tab == u"otp")
        return QStringLiteral("验证码登录");
    return _isRegister ? QStringLiteral("创建账户") : QStringLiteral("登录以继续");
}

QString LoginPageState::sendLabel() const
{
    return _countdown > 0 ? QString::number(_countdown) + u's' : QStringLiteral("发送");
}

void LoginPageState::selectTab(const QString &tab)
{
    if (tab != u"password" && tab != u"otp")
        return;
    _tab = tab;
    _error.clear();
    Q_EMIT changed();
}

void LoginPageState::toggleRegister()
{
    if (_loading)
        return;
    _isRegister = !_isRegister;
    _error.clear();
    Q_EMIT changed();
}

void LoginPageState::submitPassword()
{
    runDetached("LoginPageState::_submitPassword", _submitPassword());
}

void LoginPageState::sendOtp()
{
    if (canSend())
        runDetached("LoginPageState::_sendOtp", _sendOtp());
}

void LoginPageState::submitOtp()
{
    runDetached("LoginPageState::_submitOtp", _submitOtp());
}

void LoginPageState::_stopTimer()
{
    // Stopped at once; deleted once a tick that is being delivered has returned.
    if (_timer) {
        _timer->stop();
        _timer->deleteLater();
        _timer = nullptr;
    }
}

void LoginPageState::_setError(const QString &error)
{
    _error = error;
    Q_EMIT changed();
}

QCoro::Task<> LoginPageState::_loadSiteConfig()
{
    const QPointer<LoginPageState> self(this);
    if (!_apiService)
        co_return;
    // Any failure leaves the defaults: the screen works without the branding.
    try {
        Json config = co_await _apiService->getSiteConfig();
        if (!self)
            co_return;
        _siteConfig = SiteConfig(std::move(config));
        Q_EMIT changed();
    } catch (...) {
        co_return;
    }
    co_await _loadLogo();
}

QCoro::Task<> LoginPageState::_loadLogo()
{
    const QPointer<LoginPageState> self(this);
    const QString url = logoUrl();
    if (url.isEmpty() || !LogoFetcher::mayFetch(url, _consoleUrl()))
        co_return;
    // Whatever the address ends in: what the logo is comes from its bytes.
    LogoPicture logo = co_await LogoFetcher::fetch(LogoFetcher::webUrl(url), _logoDeadline);
    if (!self)
        co_return;
    if (logo.isNull())
        _logoFailed = true;
    else
        _logo = std::move(logo);
    Q_EMIT changed();
}

QCoro::Task<> LoginPageState::_submitPassword()
{
    const QString email = _email.trimmed();
    const QString password = _password.trimmed();
    const QString name = _name.trimmed();
    if (email.isEmpty() || password.isEmpty()) {
        _setError(fillAllFields);
        co_return;
    }
    if (_isRegister && name.isEmpty()) {
        _setError(enterName);
        co_return;
    }
    if (!_apiService)
        co_return;
    // Not a conditional inside the co_await: GCC 12 mishandles the temporary Task
    // such an expression makes.
    if (_isRegister)
        co_await _signIn(_apiService->registerAndConfigure(email, password, name));
    else
        co_await _signIn(_apiService->loginAndConfigure(email, password));
}

QCoro::Task<> LoginPageState::_submitOtp()
{
    const QString email = _email.trimmed();
    const QString code = _otp.trimmed();
    if (email.isEmpty() || code.isEmpty()) {
        _setError(fillEmailAndCode);
        co_return;
    }
    if (!_apiService)
        co_return;
    co_await _signIn(_apiService->otpLoginAndConfigure(email, code));
}

template <typename T> QCoro::Task<bool> LoginPageState::_request(QCoro::Task<T> request)
{
    const QPointer<LoginPageState> self(this);
    _loading = true;
    _error.clear();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        if (failure)
            _error = failureText(failure);
        _loading = false;
        Q_EMIT changed();
    }
    co_return !failure;
}

QCoro::Task<> LoginPageState::_signIn(QCoro::Task<QString> signingIn)
{
    // Kept here: the screen may be gone when the sign-in succeeds, and the root
    // must still learn of it.
    const std::function<void()> onLoginSuccess = _onLoginSuccess;
    const bool signedIn = co_await _request(std::move(signingIn));
    if (signedIn && onLoginSuccess)
        onLoginSuccess();
}

QCoro::Task<> LoginPageState::_sendOtp()
{
    const QPointer<LoginPageState> self(this);
    const QString email = _email.trimmed();
    if (email.isEmpty()) {
        _setError(enterEmail);
        co_return;
    }
    if (!_apiService)
        co_return;
    const bool sent = co_await _request(_apiService->sendEmailOtp(email));
    if (sent && self)
        _startCountdown();
}

void LoginPageState::_startCountdown()
{
    _otpSent = true;
    _countdown = resendSeconds;
    _stopTimer();
    _timer = new QTimer(this);
    _timer->setInterval(1000);
    connect(_timer, &QTimer::timeout, this, [this] { runGuarded("LoginPageState::_tick", [this] { _tick(); }); });
    _timer->start();
    Q_EMIT changed();
}

void LoginPageState::_tick()
{
    if (_countdown > 1) {
        --_countdown;
    } else {
        _stopTimer();
        _countdown = 0;
    }
    Q_EMIT changed();
}
