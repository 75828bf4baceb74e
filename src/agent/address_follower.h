// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class AgentService;
class NetworkChanges;

// Keeps the agent's addresses those of the machine as a laptop moves between
// networks: at each change the system announces, the addresses are read again (at
// most once per `settle`, a burst ending in one more read), and a running agent
// whose addresses moved is restarted with the new ones, at most once per
// `restartGap`, never while a configuration load runs, never after the user
// stopped it and never while signed out.
class AddressFollower : public QObject
{
    Q_OBJECT

public:
    struct Timing {
        std::chrono::milliseconds settle { 1000 };
        std::chrono::milliseconds restartGap { 10000 };
    };
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    AddressFollower(AgentService &agent, NetworkChanges &changes, QObject *parent = nullptr);
    // Tests shorten the times and move the clock by hand.
    AddressFollower(
        AgentService &agent, NetworkChanges &changes, Timing timing, Clock clock, QObject *parent = nullptr);

private:
    void _onNetworkChanged();
    void _refresh();
    void _considerRestart();
    void _later(QTimer &timer, std::chrono::steady_clock::duration wait);

    QPointer<AgentService> _agent;
    Timing _timing;
    Clock _clock;
    QTimer _refreshTimer;
    QTimer _restartTimer;
    std::optional<std::chrono::steady_clock::time_point> _lastRefresh;
    std::optional<std::chrono::steady_clock::time_point> _lastRestart;
};
