// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent/agent_service.h"
#include "agent/agent_status.h"
#include "platform/desktop_notifier.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class DesktopOptions;

// Tells the user on the desktop when the agent has connected after connecting and
// when it lost its connection while running. A user's stop is no loss. At most
// one a minute; none while the user already sees the home screen; none when the
// user turned them off. What the minute held back is not lost: when it ends, the
// connection as it is then is told, if that is not what the user was told last.
class ConnectionNotifications : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // True while the window is in front and shows the home screen.
    using HomeInFront = std::function<bool()>;
    static constexpr std::chrono::seconds minimumGap { 60 };

    ConnectionNotifications(DesktopNotifier &notifier, DesktopOptions &options, HomeInFront homeInFront,
        Clock clock = std::chrono::steady_clock::now, QObject *parent = nullptr);

    // The state it has when given is where changes are counted from.
    void setAgentService(AgentService *agentService);

private:
    enum class News { Connected, Lost };

    void _onAgentChanged();
    void _tell(News news);
    void _onQuietTimeOver();

    DesktopNotifier &_notifier;
    DesktopOptions &_options;
    HomeInFront _homeInFront;
    Clock _clock;
    QPointer<AgentService> _agentService;
    QMetaObject::Connection _listener;
    AgentStatus _last = AgentStatus::Stopped;
    std::optional<std::chrono::steady_clock::time_point> _lastShown;
    // The latest change of the connection of this run of the agent, shown or not.
    std::optional<News> _latest;
    std::optional<News> _lastTold;
    QTimer _quietTime;
};
