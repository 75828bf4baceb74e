// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/config_page_state.h"

#include "agent/agent_core_ffi.h"
#include "agent/agent_service.h"
#include "common/build_settings.h"
#include "common/error_text.h"
#include "common/uncaught_error.h"
#include "platform/browser.h"
#include "platform/platform_services.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The screen's own texts.
const QString upToDate = QStringLiteral("已是最新版本");
const QString checkFailed = QStringLiteral("检查更新失败: ");
const QString versionUnreadable = QStringLiteral("无法读取当前版本: ");
const QString copied = QStringLiteral("已复制 ");

}

ConfigPageState::ConfigPageState(QObject *parent)
    : QObject(parent)
{
    // Read once, as the screen opens; a library that cannot tell its version
    // leaves the screen working, with the reason in the version row.
    try {
        _version = AgentCoreFFI::instance().getVersion();
    } catch (...) {
        _versionError = errorText(std::current_exception());
    }
    _readLoginStartup();
}

void ConfigPageState::setAgentService(AgentService *agentService)
{
    if (_agentService == agentService)
        return;
    disconnect(_agentChanged);
    _agentService = agentService;
    // The connection card follows the service, e.g. a token stored just after
    // sign-in; the connection goes with this object.
    if (_agentService)
        _agentChanged = connect(_agentService, &AgentService::changed, this, &ConfigPageState::agentServiceChanged);
    Q_EMIT agentServiceChanged();
}

QString ConfigPageState::versionText() const
{
    return _version ? *_version : versionUnreadable + _versionError;
}

QString ConfigPageState::websiteUrl() const
{
    return BuildSettings::consoleBaseUrl();
}

QString ConfigPageState::consoleAddress() const
{
    return _agentService ? _agentService->config().server : QString();
}

bool ConfigPageState::tokenSaved() const
{
    return _agentService && !_agentService->config().token.isEmpty();
}

QString ConfigPageState::nodeId() const
{
    return _agentService ? _agentService->config().nodeId : QString();
}

void ConfigPageState::checkUpdate()
{
    if (_checking)
        return;
    runDetached("ConfigPageState::_checkUpdate", _checkUpdate());
}

void ConfigPageState::openWebsite() const
{
    Browser::openUrl(websiteUrl());
}

void ConfigPageState::copyNodeId()
{
    const QString id = nodeId();
    if (id.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(id);
    Q_EMIT toastRequested(copied + id, QStringLiteral("plain"));
}

QCoro::Task<> ConfigPageState::_checkUpdate()
{
    // Without the running version there is nothing to compare with: every
    // published version would look like an update.
    if (!_version) {
        Q_EMIT toastRequested(checkFailed + versionUnreadable + _versionError, QStringLiteral("error"));
        co_return;
    }
    const QPointer<ConfigPageState> self(this);
    _setChecking(true);
    std::optional<UpdateInfo> info;
    QString failure;
    try {
        info = co_await _check(*_version);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The screen closed while the check waited: nothing of it is left to show.
    if (!self)
        co_return;
    if (!info)
        Q_EMIT toastRequested(checkFailed + failure, QStringLiteral("error"));
    else if (info->hasUpdate)
        Q_EMIT updateFound(*info);
    else
        Q_EMIT toastRequested(upToDate, QStringLiteral("plain"));
    // A signal's receiver may have closed the screen.
    if (self)
        _setChecking(false);
}

void ConfigPageState::setLoginStartup(bool enabled)
{
    try {
        PlatformServices::loginStartup().setEnabled(enabled);
    } catch (...) {
        Q_EMIT toastRequested(errorText(std::current_exception()), QStringLiteral("error"));
    }
    _readLoginStartup();
}

void ConfigPageState::_readLoginStartup()
{
    bool enabled = false;
    try {
        enabled = PlatformServices::loginStartup().isEnabled();
    } catch (...) {
        // No way to start at login on this system: the switch shows off.
    }
    // Announced even when unchanged: the switch drops whatever it showed for the
    // click and shows what is registered.
    _loginStartup = enabled;
    Q_EMIT loginStartupChanged();
}

void ConfigPageState::_setChecking(bool checking)
{
    _checking = checking;
    Q_EMIT checkingChanged();
}
