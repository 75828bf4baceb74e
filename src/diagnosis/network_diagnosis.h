// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent/local_addresses.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class AgentService;
class QNetworkReply;
class QTcpSocket;
class QTimer;

// One line of the diagnosis: what was checked, what was found, and for a failure
// what it means for the user.
struct DiagnosisStep {
    enum class State { Waiting, Running, Passed, Failed, NotApplicable };

    QString title;
    State state = State::Waiting;
    QString detail;
    QString advice;
    std::optional<qint64> elapsedMs;
};

// Walks the way from this machine to the console, one step after the other: the
// console's name, a connection to its port, the TLS handshake for https, the
// console's answer to its site configuration, then the agent's state (a running
// agent that is not connected fails, with its own last reason) and the addresses
// it would announce. The first step that fails ends the run; each has
// its time limit. Cancelling (or deleting the object) drops whatever still runs:
// no result of an earlier run lands later.
class NetworkDiagnosis : public QObject
{
    Q_OBJECT

public:
    enum Step { Resolve, Connect, Handshake, Answer, Agent, Addresses, StepCount };

    // Looks the name up and calls `done` with the result, unless `context` is gone.
    using Resolver
        = std::function<void(const QString &host, QObject *context, std::function<void(const QHostInfo &)> done)>;
    // Milliseconds on a clock that only moves forward.
    using Clock = std::function<qint64()>;
    struct Probes {
        Resolver resolve = systemResolver;
        LocalAddresses::Source addresses = LocalAddresses::systemInterfaces;
        std::function<QString()> agentCoreVersion = libraryVersion;
        // The proxy sign-in's requests to this URL take, or none.
        std::function<QNetworkProxy(const QUrl &)> proxy = systemProxy;
        Clock clock = steadyClock;
        // For each step on its own.
        std::chrono::milliseconds limit { std::chrono::seconds(10) };
    };

    static void systemResolver(const QString &host, QObject *context, std::function<void(const QHostInfo &)> done);
    static QString libraryVersion();
    static QNetworkProxy systemProxy(const QUrl &url);
    static qint64 steadyClock();
    // Why a certificate is not trusted, in Chinese, each reason once.
    static QString certificateReasons(const QList<QSslError> &errors);

    // The steps before a run.
    static QList<DiagnosisStep> waitingSteps();

    // Tests give probes of their own; the system's are the default.
    NetworkDiagnosis(QUrl console, AgentService *agent, Probes probes, QObject *parent = nullptr);
    ~NetworkDiagnosis() override;

    const QUrl &console() const { return _console; }
    const QList<DiagnosisStep> &steps() const { return _steps; }
    bool running() const { return _current >= 0; }

    // From the first step, dropping a run that is still going.
    void run();
    void cancel();

Q_SIGNALS:
    // A step began or ended.
    void changed();
    // The run ended: every step passed, or one failed.
    void finished();

private:
    friend class TestDiagnosisPageState;
    friend class TestDiagnosisPage;

    void _begin(Step step);
    void _pass(Step step, const QString &detail);
    // `why` replaces the step's usual advice.
    void _fail(Step step, const QString &detail, const QString &why = {});
    void _end(Step step, DiagnosisStep::State state, const QString &detail, const QString &why = {});
    // The handler of this run's current step, when it is still that step's turn.
    template <typename Handler> auto _guarded(Step step, Handler handler);
    void _dropProbes();

    void _resolve();
    void _connect();
    void _connectTo(qsizetype index);
    void _handshake();
    void _askConsole();
    void _readAgent();
    void _readAddresses();

    QUrl _console;
    QPointer<AgentService> _agent;
    Probes _probes;
    QList<DiagnosisStep> _steps;
    int _current = -1;
    quint64 _run = 0;
    qint64 _stepStarted = 0;
    QTimer *_limit;
    QList<QHostAddress> _resolved;
    QHostAddress _reached;
    QNetworkProxy _proxy;
    QPointer<QTcpSocket> _socket;
    QPointer<QNetworkReply> _reply;
    QList<QSslError> _sslErrors;
};
