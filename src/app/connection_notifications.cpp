// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/connection_notifications.h"

#include "app/desktop_options.h"

namespace {
const QString connectedTitle = QStringLiteral("已连接");
const QString connectedText = QStringLiteral("代理已连接到 %1");
const QString lostTitle = QStringLiteral("连接已断开");
const QString lostText = QStringLiteral("与 %1 的连接已断开，正在重新连接...");
}

ConnectionNotifications::ConnectionNotifications(
    DesktopNotifier &notifier, DesktopOptions &options, HomeInFront homeInFront, Clock clock, QObject *parent)
    : QObject(parent)
    , _notifier(notifier)
    , _options(options)
    , _homeInFront(std::move(homeInFront))
    , _clock(std::move(clock))
{ }

void ConnectionNotifications::setAgentService(AgentService *agentService)
{
    if (_agentService == agentService)
        return;
    disconnect(_listener);
    _agentService = agentService;
    _last = agentStatus(_agentService);
    if (_agentService)
        _listener = connect(_agentService, &AgentService::changed, this, &ConnectionNotifications::_onAgentChanged);
}

void ConnectionNotifications::_onAgentChanged()
{
    const AgentStatus previous = _last;
    _last = agentStatus(_agentService);
    // Only a change of the connection while the agent runs is news: a stop ends in
    // Stopped, which is neither.
    // A loss is a warning: where a desktop lists an information silently, the user
    // would not learn that the agent is offline.
    if (previous == AgentStatus::Connecting && _last == AgentStatus::Connected)
        _notify(connectedTitle, connectedText.arg(_agentService->config().server), DesktopNotifier::Kind::Information);
    else if (previous == AgentStatus::Connected && _last == AgentStatus::Connecting)
        _notify(lostTitle, lostText.arg(_agentService->config().server), DesktopNotifier::Kind::Warning);
}

void ConnectionNotifications::_notify(const QString &title, const QString &text, DesktopNotifier::Kind kind)
{
    if (!_options.connectionNotifications() || _homeInFront())
        return;
    // What is not shown does not count towards the limit.
    const auto now = _clock();
    if (_lastShown && now - *_lastShown < minimumGap)
        return;
    _lastShown = now;
    _notifier.notify(title, text, kind);
}
