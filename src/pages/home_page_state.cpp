// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/home_page_state.h"

#include "agent/agent_core_ffi.h"
#include "agent/agent_status.h"
#include "agent/agent_toggle.h"
#include "common/uncaught_error.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantAnimation>

#include <optional>

namespace {

// The screen's own texts.
const QString copiedPrefix = QStringLiteral("已复制 ");

}

HomePageState::HomePageState(QObject *parent)
    : QObject(parent)
{ }

HomePageState::~HomePageState()
{
    if (_lifecycle == Lifecycle::Shown)
        _close();
}

void HomePageState::setAgentService(AgentService *agentService)
{
    if (_agentService == agentService)
        return;
    // The service is the root's for the life of the process: a screen that listens
    // to one keeps it.
    if (_lifecycle != Lifecycle::Created)
        return;
    _agentService = agentService;
    Q_EMIT changed();
    _applyShown();
}

void HomePageState::setShown(bool shown)
{
    _wantShown = shown;
    _applyShown();
}

void HomePageState::setVisibleToUser(bool visible)
{
    if (_visibleToUser == visible)
        return;
    _visibleToUser = visible;
    _applySpin();
    Q_EMIT visibleToUserChanged();
}

void HomePageState::componentComplete()
{
    _complete = true;
    _applyShown();
}

void HomePageState::_applyShown()
{
    // Bindings arrive in any order: the first showing waits for the service and for
    // the view to be complete.
    if (!_complete)
        return;
    if (_wantShown && _lifecycle == Lifecycle::Created && _agentService)
        _show();
    else if (!_wantShown && _lifecycle == Lifecycle::Shown)
        _close();
}

void HomePageState::_show()
{
    _lifecycle = Lifecycle::Shown;
    _spinController = new QVariantAnimation(this);
    _spinController->setStartValue(0.0);
    _spinController->setEndValue(1.0);
    _spinController->setDuration(1000);
    _spinController->setLoopCount(-1);
    connect(_spinController, &QVariantAnimation::valueChanged, this, &HomePageState::spinTurnChanged);
    _listener = _agentService->addListener([this] { _onAgentChanged(); });
    // A restart the network asked for fails as a press of the start button does.
    _restartFailures = connect(_agentService, &AgentService::restartFailed, this, &HomePageState::_showToast);
    // Once the showing is done: a dialog needs the screen in its window to open over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (_lifecycle == Lifecycle::Shown)
                runDetached("HomePageState::_checkUpdate", _checkUpdate());
        },
        Qt::QueuedConnection);
    Q_EMIT shownChanged();
}

void HomePageState::_close()
{
    _lifecycle = Lifecycle::Closed;
    if (_agentService)
        _agentService->removeListener(_listener);
    disconnect(_restartFailures);
    delete _spinController;
    _spinController = nullptr;
    Q_EMIT shownChanged();
}

QString HomePageState::status() const
{
    return agentStatusName(agentStatus(_agentService));
}

QString HomePageState::statusText() const
{
    return agentStatusText(agentStatus(_agentService));
}

bool HomePageState::isRunning() const
{
    return _agentService && _agentService->isRunning();
}

QString HomePageState::server() const
{
    return _agentService ? _agentService->config().server : QString();
}

QStringList HomePageState::connectIp() const
{
    return _agentService ? _agentService->config().connectIp : QStringList();
}

qreal HomePageState::spinTurn() const
{
    return _spinController ? _spinController->currentValue().toReal() : 0.0;
}

void HomePageState::toggleAgent()
{
    runDetached("HomePageState::_toggleAgent", _toggleAgent());
}

QCoro::Task<> HomePageState::_toggleAgent()
{
    const QPointer<HomePageState> self(this);
    // The screen changes no flag itself: the service notifies what the answer did.
    // A start or stop that throws instead of answering reaches the uncaught-error
    // reporter and shows nothing.
    const AgentToggle::Outcome outcome = co_await AgentToggle::toggle(_agentService);
    // A screen closed meanwhile has no place to show the error.
    if (!self || _lifecycle == Lifecycle::Closed)
        co_return;
    if (!outcome.error.isEmpty())
        _showToast(outcome.error);
    if (outcome.needsConfiguration)
        _openConfig();
}

void HomePageState::_openConfig()
{
    Q_EMIT configRequested();
}

void HomePageState::_showToast(const QString &text)
{
    Q_EMIT toastRequested(text, QStringLiteral("error"));
}

void HomePageState::copyAddress(const QString &address)
{
    QGuiApplication::clipboard()->setText(address);
    Q_EMIT toastRequested(copiedPrefix + address, QStringLiteral("plain"));
}

void HomePageState::_onAgentChanged()
{
    if (_lifecycle != Lifecycle::Shown)
        return;
    // The only place the agent decides whether the icon turns: a screen first shown
    // while connecting keeps it still until the next change.
    _spinWanted = _agentService->isRunning() && !_agentService->isConnected();
    _applySpin();
    Q_EMIT changed();
}

void HomePageState::_applySpin()
{
    if (!_spinController)
        return;
    // Nobody looking, nothing to turn: a window hidden in the tray for hours while
    // the console is unreachable would otherwise wake 60 times a second.
    if (_spinWanted && _visibleToUser) {
        if (_spinController->state() != QAbstractAnimation::Running)
            _spinController->start();
    } else {
        _spinController->stop();
        _spinController->setCurrentTime(0);
    }
}

QCoro::Task<> HomePageState::_checkUpdate()
{
    const QPointer<HomePageState> self(this);
    // A copy in this frame: whatever the check holds outlives the wait, screen or not.
    const UpdateService::Check check = _checkForUpdate;
    std::optional<UpdateInfo> info;
    // Silent in every failure: no network, no published version, a library that
    // cannot say its own. The settings screen is where a user asks and is told.
    try {
        info = co_await check(AgentCoreFFI::instance().getVersion());
    } catch (...) {
        co_return;
    }
    if (self && _lifecycle == Lifecycle::Shown && info->hasUpdate)
        Q_EMIT updateFound(*info);
}
