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
{
    // A named child, so that what the notifications wait for shows in their object tree.
    _quietTime.setObjectName(QStringLiteral("quietTime"));
    _quietTime.setParent(this);
    _quietTime.setSingleShot(true);
    connect(&_quietTime, &QTimer::timeout, this, &ConnectionNotifications::_onQuietTimeOver);
}

void ConnectionNotifications::setAgentService(AgentService *agentService)
{
    if (_agentService == agentService)
        return;
    disconnect(_listener);
    _agentService = agentService;
    _last = agentStatus(_agentService);
    _latest.reset();
    if (_agentService)
        _listener = connect(_agentService, &AgentService::changed, this, &ConnectionNotifications::_onAgentChanged);
}

void ConnectionNotifications::_onAgentChanged()
{
    const AgentStatus previous = _last;
    _last = agentStatus(_agentService);
    // Only a change of the connection while the agent runs is news: a stop ends in
    // Stopped, which is neither, and leaves nothing to tell.
    if (_last == AgentStatus::Stopped)
        _latest.reset();
    News news {};
    if (previous == AgentStatus::Connecting && _last == AgentStatus::Connected)
        news = News::Connected;
    else if (previous == AgentStatus::Connected && _last == AgentStatus::Connecting)
        news = News::Lost;
    else
        return;
    _latest = news;
    _tell(news);
}

void ConnectionNotifications::_tell(News news)
{
    if (!_options.connectionNotifications() || _homeInFront())
        return;
    // What is not shown does not count towards the limit.
    const auto now = _clock();
    if (_lastShown && now - *_lastShown < minimumGap) {
        // The timer may end a little early; the clock decides, and a call before the
        // end waits again for the rest.
        _quietTime.start(std::chrono::ceil<std::chrono::milliseconds>(*_lastShown + minimumGap - now));
        return;
    }
    _lastShown = now;
    _lastTold = news;
    // A loss is a warning: where a desktop lists an information silently, the user
    // would not learn that the agent is offline.
    const QString server = _agentService->config().server;
    if (news == News::Connected)
        _notifier.notify(connectedTitle, connectedText.arg(server), DesktopNotifier::Kind::Information);
    else
        _notifier.notify(lostTitle, lostText.arg(server), DesktopNotifier::Kind::Warning);
}

void ConnectionNotifications::_onQuietTimeOver()
{
    // Only the connection as it is now: a loss already mended is no news, and a
    // loss that lasts was told once.
    if (_agentService && _latest && _latest != _lastTold)
        _tell(*_latest);
}
