// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/vantrel_app_state.h"

#include "agent/address_follower.h"
#include "agent/agent_answers.h"
#include "agent/agent_core_error.h"
#include "common/error_text.h"
#include "common/uncaught_error.h"
#include "platform/platform_services.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
const QString stopFailedText = QStringLiteral("无法停止代理");
}

VantrelAppState::VantrelAppState(QObject *parent)
    : QObject(parent)
{ }

VantrelAppState::~VantrelAppState()
{
    if (_agentService)
        _agentService->dispose();
}

std::unique_ptr<AgentService> VantrelAppState::_openAgentCore()
{
    // A library that cannot be opened must not take the whole app down: the view
    // shows the loader's reason and offers to try again.
    try {
        auto service = std::make_unique<AgentService>();
        // Gone with the service it follows.
        if (NetworkChanges *changes = PlatformServices::networkChanges())
            new AddressFollower(*service, *changes, service.get());
        _agentCoreError.clear();
        _agentCoreFile.clear();
        _agentCoreReason.clear();
        return service;
    } catch (const AgentCoreLoadError &error) {
        _agentCoreError = errorText(std::current_exception());
        _agentCoreFile = QString::fromStdString(error.fileName());
        _agentCoreReason = QString::fromStdString(error.reason());
        return nullptr;
    }
}

void VantrelAppState::componentComplete()
{
    runDetached("start-up", _init());
}

bool VantrelAppState::_openAgentCoreIfClosed()
{
    if (_agentService || !_agentCoreError.isEmpty())
        return false;
    _agentService = _openAgentCore();
    return true;
}

bool VantrelAppState::_openAgentCoreOnceDrawn()
{
    // The library and what it links take tens of milliseconds to load: the login
    // screen is drawn first. A window that draws nothing (started hidden, into the
    // tray) has no frame to wait for.
    const auto *item = qobject_cast<QQuickItem *>(parent());
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window || !window->isVisible())
        return false;
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (_openAgentCoreIfClosed())
                Q_EMIT stateChanged();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    return true;
}

void VantrelAppState::setHomeInView(bool inView)
{
    if (_homeInView == inView)
        return;
    _homeInView = inView;
    Q_EMIT homeInViewChanged();
}

void VantrelAppState::retry()
{
    // Only a failed read is retried: while one is running, or once settled, the
    // error text is empty (errorText never gives an empty one).
    if (_startupError.isEmpty())
        return;
    _startupError.clear();
    Q_EMIT stateChanged();
    runDetached("start-up", _init());
}

void VantrelAppState::retryAgentCore()
{
    if (_agentService)
        return;
    _agentCoreError.clear();
    _openAgentCoreIfClosed();
    Q_EMIT stateChanged();
}

QCoro::Task<> VantrelAppState::_init()
{
    QPointer<VantrelAppState> self(this);
    // A store that cannot be read (keychain locked, missing, access refused) would
    // otherwise leave the loading view up for ever: show why and offer a retry.
    try {
        co_await _apiService.init();
        // Closed during the read: the client went with it, and nothing is left to decide.
        if (!self)
            co_return;
        const bool signedIn = co_await _apiService.hasAuth();
        if (!self)
            co_return;
        // The home screen shows the agent: its core opens while the loading view is up.
        if (signedIn || !_openAgentCoreOnceDrawn())
            _openAgentCoreIfClosed();
        _initialized = true;
        _loggedIn = signedIn;
    } catch (...) {
        if (!self)
            co_return;
        _startupError = errorText(std::current_exception());
    }
    Q_EMIT stateChanged();
}

void VantrelAppState::_onLoginSuccess()
{
    // The token has been stored by now; the home screen may show the previous
    // configuration until the reload notifies.
    _openAgentCoreIfClosed();
    if (_agentService)
        runDetached("VantrelAppState::_onLoginSuccess", _agentService->reloadConfig());
    _loggedIn = true;
    Q_EMIT stateChanged();
}

void VantrelAppState::logout()
{
    runDetached("VantrelAppState::_onLogout", _onLogout());
}

QCoro::Task<> VantrelAppState::_onLogout()
{
    const QPointer<VantrelAppState> self(this);
    const QPointer<AgentService> agent = _agentService.get();
    // Each step runs only when the one before it succeeded: a failure leaves the
    // user signed in, on the home screen, and able to start the agent again.
    if (agent)
        agent->beginSignOut();
    try {
        _stopForSignOut();
        co_await _apiService.clearAuth();
    } catch (...) {
        if (agent)
            agent->cancelSignOut();
        throw;
    }
    if (agent)
        agent->completeSignOut();
    if (!self)
        co_return;
    _loggedIn = false;
    Q_EMIT stateChanged();
}

void VantrelAppState::_stopForSignOut()
{
    if (!_agentService || !_agentService->isRunning())
        return;
    try {
        const Json answer = _agentService->stop();
        if (!AgentAnswers::succeeded(answer)) {
            const QString refusal = AgentAnswers::errorText(answer);
            throw AgentRefusalError((refusal.isEmpty() ? stopFailedText : refusal).toStdString());
        }
    } catch (...) {
        Q_EMIT logoutFailed(errorText(std::current_exception()));
        throw;
    }
}
