// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent/agent_config.h"
#include "agent/observable.h"
#include "common/json.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>

class AgentCoreFFI;
class QTimer;

// Owns the agent's configuration, starts and stops the agent through the agent core
// library and, while it runs, polls it for its state and its new log lines.
// Listeners and the changed() signal are told at the same points: a completed load,
// a successful start or stop, a status poll that changed a flag, a log poll that
// brought lines.
class AgentService : public QObject, public Observable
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

    // Opens the agent core library (its failure leaves the constructor) and starts a
    // first configuration load that nobody waits for.
    explicit AgentService(QObject *parent = nullptr);
    // Tests inject the console URL and short poll intervals.
    AgentService(QString serverUrl, PollIntervals intervals, QObject *parent = nullptr);
    ~AgentService() override;

    const AgentConfig &config() const { return _config; }
    bool isRunning() const { return _isRunning; }
    bool isConnected() const { return _isConnected; }
    const QStringList &logs() const { return _logs; }
    QString server() const { return _config.server; }
    QString nodeId() const { return _config.nodeId; }
    QStringList connectIp() const { return _config.connectIp; }

    QCoro::Task<> reloadConfig();
    // Both return the library's answer unchanged, success (key `status`) or not.
    QCoro::Task<Json> start();
    Json stop();
    // Stops polling and forgets the listeners; a running agent keeps running.
    void dispose();

    // Internal to the service; public so that tests can drive a tick directly.
    QCoro::Task<> _loadConfig();
    static QStringList _getLocalIPs();
    void _startPolling();
    void _stopPolling();
    void _pollStatus();
    void _pollLogs();
    std::int64_t logOffset() const { return _logOffset; }
    const QTimer *statusTimer() const { return _statusTimer; }
    const QTimer *logTimer() const { return _logTimer; }

Q_SIGNALS:
    void changed();

private:
    void _notify();
    QTimer *_makeTimer(std::chrono::milliseconds interval, const char *where, void (AgentService::*poll)());

    bool _isRunning = false;
    bool _isConnected = false;
    std::int64_t _logOffset = 0;
    AgentCoreFFI &_agentCore;
    QString _serverUrl;
    PollIntervals _intervals;
    AgentConfig _config;
    QStringList _logs;
    QTimer *_statusTimer = nullptr;
    QTimer *_logTimer = nullptr;
};
