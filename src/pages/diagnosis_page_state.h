// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "diagnosis/network_diagnosis.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AgentService;
class FileExport;

// The network diagnosis screen's state: one diagnosis of the way to the console
// the agent service is configured for, run on request; its steps for the view;
// the report copied or exported with the environment and the recent log. Created
// with the screen and gone with it, which cancels what still runs. It never owns
// the agent service it is given.
class DiagnosisPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentService *agentService READ agentService WRITE setAgentService NOTIFY agentServiceChanged)
    // One map per step: number, title, state ("waiting", "running", "passed",
    // "failed", "notApplicable"), stateText, detail, advice and time.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY stepsChanged)
    Q_PROPERTY(bool running READ running NOTIFY stepsChanged)
    // A run has ended since the screen opened.
    Q_PROPERTY(bool finished READ finished NOTIFY stepsChanged)
    Q_PROPERTY(QUrl defaultFile READ defaultFile CONSTANT)

public:
    explicit DiagnosisPageState(QObject *parent = nullptr);
    ~DiagnosisPageState() override;

    AgentService *agentService() const { return _agentService; }
    void setAgentService(AgentService *agentService);
    QVariantList steps() const;
    bool running() const;
    bool finished() const { return _finished; }
    QUrl defaultFile() const;

    // The console the diagnosis looks at: the one the agent is configured for.
    QUrl console() const;
    // The steps as text, with the console and the node's short identifier.
    QString report() const;

    // From the first step; a run in progress is dropped.
    Q_INVOKABLE void run();
    Q_INVOKABLE void copyReport();
    // The report with the environment and the last log lines, to a file the user
    // chose; a file there already is replaced only when the user says so.
    Q_INVOKABLE void exportTo(const QUrl &file);
    Q_INVOKABLE void replaceExisting();
    Q_INVOKABLE void keepExisting();

Q_SIGNALS:
    void agentServiceChanged();
    void stepsChanged();
    void replaceAsked(const QString &question);
    // A message for the screen's toast: "plain" or "error".
    void toastRequested(const QString &text, const QString &variant);

private:
    friend class TestDiagnosisPageState;
    friend class TestDiagnosisPage;

    QString _nodeId() const;
    // What the report and the log must never show.
    QStringList _secrets() const;
    QByteArray _exportBytes() const;
    NetworkDiagnosis &_diagnosis();

    QPointer<AgentService> _agentService;
    NetworkDiagnosis::Probes _probes;
    NetworkDiagnosis *_engine = nullptr;
    FileExport *_export;
    bool _finished = false;
};
