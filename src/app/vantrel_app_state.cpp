// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/vantrel_app_state.h"

#include "agent/agent_core_error.h"
#include "common/error_text.h"
#include "common/uncaught_error.h"

#include <QPointer>

VantrelAppState::VantrelAppState(QObject *parent)
    : QObject(parent)
{
    // The agent service comes first, so that its first configuration load (the
    // stored node identifier and token) runs while the sign-in is read.
    _openAgentCore();
}

VantrelAppState::~VantrelAppState()
{
    if (_agentService)
        _agentService->dispose();
}

void VantrelAppState::_openAgentCore()
{
    // A library that cannot be opened must not take the whole app down: the view
    // shows the loader's reason and offers to try again.
    try {
        _agentService = std::make_unique<AgentService>();
        _agentCoreError.clear();
    } catch (const AgentCoreLoadError &) {
        _agentCoreError = errorText(std::current_exception());
    }
}

void VantrelAppState::componentComplete()
{
    runDetached("start-up", _init());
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
    _openAgentCore();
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
    // Each step runs only when the one before it succeeded: a failure leaves the
    // user signed in, on the home screen.
    if (_agentService && _agentService->isRunning())
        _agentService->stop();
    co_await _apiService.clearAuth();
    if (!self)
        co_return;
    _loggedIn = false;
    Q_EMIT stateChanged();
}
