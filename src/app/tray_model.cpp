// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/tray_model.h"

#include "agent/agent_status.h"
#include "agent/agent_toggle.h"
#include "common/uncaught_error.h"

namespace {

const QString startText = QStringLiteral("启动");
const QString stopText = QStringLiteral("停止");
const QString startFailedTitle = QStringLiteral("无法启动代理");
const QString stopFailedTitle = QStringLiteral("无法停止代理");

}

TrayModel::TrayModel(QObject *parent)
    : QObject(parent)
{ }

void TrayModel::setAgentService(AgentService *agentService)
{
    if (_agentService == agentService)
        return;
    disconnect(_listener);
    _agentService = agentService;
    if (_agentService)
        _listener = connect(_agentService, &AgentService::changed, this, &TrayModel::changed);
    Q_EMIT changed();
}

void TrayModel::setSignedIn(bool signedIn)
{
    if (_signedIn == signedIn)
        return;
    _signedIn = signedIn;
    Q_EMIT changed();
}

void TrayModel::setDarkPanel(bool dark)
{
    if (_darkPanel == dark)
        return;
    _darkPanel = dark;
    Q_EMIT changed();
}

QString TrayModel::status() const
{
    return agentStatusName(agentStatus(_agentService));
}

QString TrayModel::statusText() const
{
    return agentStatusText(agentStatus(_agentService));
}

QString TrayModel::iconName() const
{
    return QStringLiteral("tray-") + status() + (_darkPanel ? QStringLiteral("-dark") : QStringLiteral("-light"));
}

QString TrayModel::iconPath() const
{
    return QStringLiteral(":/vantrel/tray/") + iconName() + QStringLiteral(".svg");
}

QString TrayModel::toggleText() const
{
    return _agentService && _agentService->isRunning() ? stopText : startText;
}

bool TrayModel::toggleEnabled() const
{
    // Signed out, or signing out: only a running agent may be acted on, to stop it.
    return _agentService && !_quitting && (_agentService->isRunning() || (_signedIn && !_agentService->isSignedOut()));
}

QString TrayModel::openText()
{
    return QStringLiteral("打开 Vantrel");
}

QString TrayModel::quitText()
{
    return QStringLiteral("退出");
}

void TrayModel::toggle()
{
    if (!toggleEnabled())
        return;
    runDetached("TrayModel::toggle", _toggle());
}

QCoro::Task<> TrayModel::_toggle()
{
    const QPointer<TrayModel> self(this);
    const bool stopping = _agentService->isRunning();
    const AgentToggle::Outcome outcome = co_await AgentToggle::toggle(_agentService);
    if (!self)
        co_return;
    // The tray has no screen to show a toast on: the error becomes a desktop
    // message, and a missing configuration brings the window, where it is set.
    if (!outcome.error.isEmpty())
        Q_EMIT messageRequested(stopping ? stopFailedTitle : startFailedTitle, outcome.error);
    if (outcome.needsConfiguration)
        Q_EMIT windowRequested();
}

void TrayModel::openWindow()
{
    Q_EMIT windowRequested();
}

void TrayModel::quit()
{
    if (_quitting)
        return;
    _quitting = true;
    Q_EMIT changed();
    // The process ends whatever the agent core answers: a stop that fails is
    // reported, and the library's worker ends as the process unloads it.
    if (_agentService && _agentService->isRunning())
        runGuarded("TrayModel::quit", [this] { _agentService->stop(); });
    Q_EMIT quitRequested();
}
