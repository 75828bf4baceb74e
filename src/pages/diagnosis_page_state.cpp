// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/diagnosis_page_state.h"

#include "agent/agent_service.h"
#include "common/build_settings.h"
#include "diagnosis/diagnosis_report.h"
#include "diagnosis/file_export.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

// Turns a diagnosis engine's progress into what the view shows, copies and exports. The engine is
// created by the first run and dropped when the agent service changes; without one, the view and
// the report show the waiting steps. Engine signals end in stepsChanged, on which the view reads
// steps, running and finished again. Copy and export start from the same report text, which is
// built anew for each.
const QString copied = QStringLiteral("已复制诊断报告");

QString stateName(DiagnosisStep::State state)
{
    switch (state) {
    case DiagnosisStep::State::Running:
        return QStringLiteral("running");
    case DiagnosisStep::State::Passed:
        return QStringLiteral("passed");
    case DiagnosisStep::State::Failed:
        return QStringLiteral("failed");
    case DiagnosisStep::State::NotApplicable:
        return QStringLiteral("notApplicable");
    case DiagnosisStep::State::Waiting:
        break;
    }
    return QStringLiteral("waiting");
}

}

DiagnosisPageState::DiagnosisPageState(QObject *parent)
    : QObject(parent)
    , _export(new FileExport([this] { return _exportBytes(); }, this))
{
    // FileExport's question and messages are passed on as this object's own signals, so the view
    // needs to know only this state.
    connect(_export, &FileExport::replaceAsked, this, &DiagnosisPageState::replaceAsked);
    connect(_export, &FileExport::toastRequested, this, &DiagnosisPageState::toastRequested);
}

// The engine goes first: what it still runs is cancelled while this state exists.
DiagnosisPageState::~DiagnosisPageState()
{
    delete _engine;
}

void DiagnosisPageState::setAgentService(AgentService *agentService)
{
    if (_agentService == agentService)
        return;
    _agentService = agentService;
    // The pointer is null before the signals go out, so a view reading back gets waiting steps and
    // the next run builds an engine for the new service. _finished stays as it was: it speaks for
    // the screen, not for one engine.
    delete std::exchange(_engine, nullptr);
    Q_EMIT agentServiceChanged();
    Q_EMIT stepsChanged();
}

NetworkDiagnosis &DiagnosisPageState::_diagnosis()
{
    // Creating and connecting happen together, once per engine, so a repeated run does not double
    // the signals.
    if (!_engine) {
        _engine = new NetworkDiagnosis(console(), _agentService, _probes, this);
        connect(_engine, &NetworkDiagnosis::changed, this, &DiagnosisPageState::stepsChanged);
        connect(_engine, &NetworkDiagnosis::finished, this, [this] {
            // Set before the signal, since the view reads finished again on stepsChanged.
            _finished = true;
            Q_EMIT stepsChanged();
        });
    }
    return *_engine;
}

QUrl DiagnosisPageState::console() const
{
    const QString configured = _agentService ? _agentService->config().server : QString();
    // No service and a service with an empty server both fall back to the build's console address.
    return QUrl(configured.isEmpty() ? BuildSettings::consoleBaseUrl() : configured);
}

QVariantList DiagnosisPageState::steps() const
{
    const QList<DiagnosisStep> steps = _engine ? _engine->steps() : NetworkDiagnosis::waitingSteps();
    QVariantList shown;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const DiagnosisStep &step = steps[i];
        // Numbers start at 1 for the reader. The time depends on whether a duration is present,
        // not on its value: a measured 0 gives "0 毫秒", none gives an empty text.
        shown << QVariantMap { { QStringLiteral("number"), i + 1 }, { QStringLiteral("title"), step.title },
            { QStringLiteral("state"), stateName(step.state) },
            { QStringLiteral("stateText"), DiagnosisReport::stateText(step.state) },
            { QStringLiteral("detail"), step.detail }, { QStringLiteral("advice"), step.advice },
            { QStringLiteral("time"), step.elapsedMs ? QStringLiteral("%1 毫秒").arg(*step.elapsedMs) : QString() } };
    }
    return shown;
}

bool DiagnosisPageState::running() const
{
    return _engine && _engine->running();
}

QUrl DiagnosisPageState::defaultFile() const
{
    return FileExport::defaultFile(QStringLiteral("vantrel-diagnosis.txt"));
}

QString DiagnosisPageState::_nodeId() const
{
    return _agentService ? _agentService->config().nodeId : QString();
}

QStringList DiagnosisPageState::_secrets() const
{
    // The agent's log outlives a sign-out: the accounts before this one count too.
    return _agentService ? QStringList { _agentService->config().token } + _agentService->formerTokens()
                         : QStringList();
}

// Not masked here: whoever lets the text out passes it on with the node id and the secrets.
QString DiagnosisPageState::report() const
{
    const QList<DiagnosisStep> steps = _engine ? _engine->steps() : NetworkDiagnosis::waitingSteps();
    return DiagnosisReport::text(console(), _nodeId(), steps);
}

void DiagnosisPageState::run()
{
    _diagnosis().run();
}

void DiagnosisPageState::copyReport()
{
    // The steps hold the agent's own failure line, which may quote an address.
    QGuiApplication::clipboard()->setText(DiagnosisReport::masked(report(), _nodeId(), _secrets()));
    Q_EMIT toastRequested(copied, QStringLiteral("plain"));
}

QByteArray DiagnosisPageState::_exportBytes() const
{
    // Keeps the newest lines: were the cap 100, a log of 130 would start at index 30, while one of
    // 40 would give -60, raised to 0, and stay whole.
    const QStringList logs = _agentService
        ? _agentService->logs().mid(std::max<qsizetype>(0, _agentService->logs().size() - AgentService::maxLogLines))
        : QStringList();
    return DiagnosisReport::exportText(report(), DiagnosisReport::thisMachine(), logs, _nodeId(), _secrets()).toUtf8();
}

// When this leads to replaceAsked, the view answers with replaceExisting or keepExisting.
void DiagnosisPageState::exportTo(const QUrl &file)
{
    _export->exportTo(file);
}

void DiagnosisPageState::replaceExisting()
{
    _export->replaceExisting();
}

void DiagnosisPageState::keepExisting()
{
    _export->keepExisting();
}
