// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/vantrel_app_state.h"

#include "common/error_text.h"
#include "common/uncaught_error.h"

#include <QPointer>

VantrelAppState::VantrelAppState(QObject *parent)
    : QObject(parent)
{ }

void VantrelAppState::componentComplete()
{
    runDetached("start-up", _init());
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
