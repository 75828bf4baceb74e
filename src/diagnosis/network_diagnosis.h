// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent/local_addresses.h"
#include "diagnosis/cancellable_run.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class AgentService;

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

// How a step ended; `why`, for a failure, replaces the step's usual advice.
struct StepVerdict {
    DiagnosisStep::State state = DiagnosisStep::State::Waiting;
    QString detail = {};
    QString why = {};
    bool timedOut = false;
};

// Walks the way from this machine to the console, one step after the other: the
// console's name, a connection to its port, the TLS handshake for https, the
// console's answer to its site configuration, then the agent's state (a running
// agent that is not connected fails, with its own last reason) and the addresses
// it would announce. The first step that fails ends the run; each has its time
// limit. A run is one coroutine: a new run, cancelling or deleting the object
// destroys it where it waits, and with it every probe it started, so no result of
// an earlier run lands later.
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

    // The steps before a run.
    static QList<DiagnosisStep> waitingSteps();

    // Tests give probes of their own; the system's are the default.
    NetworkDiagnosis(QUrl console, AgentService *agent, Probes probes, QObject *parent = nullptr);
    ~NetworkDiagnosis() override;

    const QUrl &console() const { return _console; }
    const QList<DiagnosisStep> &steps() const { return _steps; }
    bool running() const;
    const Probes &probes() const { return _probes; }
    // From the next run on.
    void setProbes(Probes probes) { _probes = std::move(probes); }

    // From the first step, dropping a run that is still going. Neither is for a
    // handler of changed() or finished(): the run is still on the stack there.
    void run();
    void cancel();

Q_SIGNALS:
    // A step began or ended.
    void changed();
    // The run ended: every step passed, or one failed.
    void finished();

private:
    CancellableRun _walk();
    // The step's start on the clock.
    qint64 _begin(Step step);
    // Whether the run goes on to the next step.
    bool _end(Step step, qint64 started, const StepVerdict &verdict);
    StepVerdict _agentState() const;

    QUrl _console;
    QPointer<AgentService> _agent;
    Probes _probes;
    QList<DiagnosisStep> _steps;
    CancellableRun _thisRun;
};
