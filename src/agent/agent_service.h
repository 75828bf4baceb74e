// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent/agent_config.h"
#include "agent/local_addresses.h"
#include "common/json.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class AgentCoreFFI;
class QTimer;

// Owns the agent's configuration, starts and stops the agent through the agent core
// library and, while it runs, polls it for its state and its new log lines.
// It notifies through changed() alone, at these points: a completed load, a
// successful start or stop, a status poll that changed a flag, a log poll that
// brought lines, and each step of a sign-out. Listeners are connections to that signal.
class AgentService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AgentService is owned by the application root")
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    Q_PROPERTY(QString server READ server NOTIFY changed)
    Q_PROPERTY(QString nodeId READ nodeId NOTIFY changed)
    Q_PROPERTY(QStringList connectIp READ connectIp NOTIFY changed)

public:
    struct PollIntervals {
        std::chrono::milliseconds status { 2000 };
        std::chrono::milliseconds logs { 1000 };
    };
    static constexpr qsizetype maxLogLines = 1000;
    using Listener = std::function<void()>;
    // A listener's id is its connection to changed(): Qt then guarantees that a
    // listener removed during a notification, or after dispose(), is not called.
    using ListenerId = QMetaObject::Connection;

    // Opens the agent core library (its failure leaves the constructor) and starts a
    // first configuration load that nobody waits for.
    explicit AgentService(QObject *parent = nullptr);
    // Tests inject the console URL, short poll intervals and the machine's interfaces.
    AgentService(QString serverUrl, PollIntervals intervals,
        LocalAddresses::Source addresses = LocalAddresses::systemInterfaces, QObject *parent = nullptr);
    ~AgentService() override;

    const AgentConfig &config() const { return _config; }
    bool isRunning() const { return _isRunning; }
    bool isConnected() const { return _isConnected; }
    const QStringList &logs() const { return _logs; }
    QString server() const { return _config.server; }
    QString nodeId() const { return _config.nodeId; }
    QStringList connectIp() const { return _config.connectIp; }
    // Since when the agent runs without being connected; none while it is connected or stopped.
    std::optional<std::chrono::steady_clock::time_point> connectingSince() const { return _connectingSince; }

    // Run after a sign-in: the new account's token, and starts allowed again.
    QCoro::Task<> reloadConfig();
    // Waits for a configuration load that is still running; empty when a start may
    // go ahead, else why not, for the user. A load that failed is tried once more.
    QCoro::Task<QString> readyToStart();
    // Both return the library's answer unchanged, success (key `status`) or not;
    // a start while signed out reaches no library and answers an `error`.
    QCoro::Task<Json> start();
    Json stop();
    // Stops polling and disconnects every receiver of changed(), which is never
    // emitted again; a running agent keeps running.
    void dispose();

    // Sign-out as the agent sees it. From its beginning no start goes through, so
    // no agent can run for a user who is leaving; completing it forgets the token
    // held in memory, so none can run under the old account after the next sign-in
    // either; cancelling it (a step failed, the user is still signed in) allows
    // starts again.
    void beginSignOut();
    void completeSignOut();
    // The tokens of accounts signed out in this process, kept only so that the log
    // lines the agent wrote under them can be masked in a report.
    const QStringList &formerTokens() const { return _formerTokens; }
    void cancelSignOut();
    bool isSignedOut() const { return _signedOut; }

    // The machine's network moved on: the addresses read again, notified when they
    // differ from the ones shown. A running agent keeps the ones it was started with.
    void refreshAddresses();
    // What the running agent was given at its start.
    const QStringList &startedWith() const { return _startedWith; }
    // The agent runs with addresses the machine no longer has, as a set: the same
    // addresses in another order are no move.
    bool addressesMoved() const;
    // A configuration load runs, which a start would wait for.
    bool isLoading() const { return _loadsRunning > 0; }
    // Stops the running agent and starts it again with the machine's addresses of
    // now, saying why in the log. What goes wrong ends in restartFailed, with the
    // text the start button would show.
    QCoro::Task<> restartWithNewAddresses();

    // Called synchronously, in the order of registration, at every notification.
    ListenerId addListener(Listener listener);
    void removeListener(const ListenerId &id);

Q_SIGNALS:
    void changed();
    // A configuration load has ended, well or not.
    void configLoadEnded();
    // A restart for new addresses did not leave the agent running as asked.
    void restartFailed(const QString &error);

private:
    // The poll ticks are the timers' alone: a public tick would let any caller
    // reorder what the agent reports, so only the tests' probe runs them on demand.
    friend class AgentServiceProbe;

    QCoro::Task<> _loadConfig();
    QCoro::Task<std::optional<QString>> _readToken();
    QStringList _getLocalIPs() const;
    void _startPolling();
    void _stopPolling();
    void _pollStatus();
    void _pollLogs();
    void _appendLogs(const QStringList &lines);
    void _notify();
    QTimer *_makeTimer(std::chrono::milliseconds interval, const char *where, void (AgentService::*poll)());

    bool _isRunning = false;
    bool _isConnected = false;
    std::optional<std::chrono::steady_clock::time_point> _connectingSince;
    std::int64_t _logOffset = 0;
    AgentCoreFFI &_agentCore;
    QString _serverUrl;
    PollIntervals _intervals;
    AgentConfig _config;
    QStringList _logs;
    QStringList _formerTokens;
    QStringList _startedWith;
    QTimer *_statusTimer = nullptr;
    QTimer *_logTimer = nullptr;
    bool _disposed = false;
    bool _signedOut = false;
    int _loadsRunning = 0;
    bool _lastLoadFailed = false;
    LocalAddresses::Source _addressSource;
};
