// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "diagnosis/network_diagnosis.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The diagnosis as text a user can paste into a message to whoever helps them.
// It never holds a credential: no token, no cookie, no password, and the node
// identifier only by its first characters, which are enough to find it.
namespace DiagnosisReport {

struct Environment {
    QString appVersion;
    QString system;
    QString kernel;
    QString qt;
};

// This process: the version the settings screen shows, the system and Qt's run-time version.
Environment thisMachine();
// The first 8 characters and an ellipsis; empty stays empty.
QString shortNodeId(const QString &nodeId);
// A step's state as its line says it.
QString stateText(DiagnosisStep::State state);
// Every step a line (and a line of advice under a failure), after the console
// and the node.
QString text(const QUrl &console, const QString &nodeId, const QList<DiagnosisStep> &steps);
// The text with every secret taken out: as it is, percent-encoded, or cut short
// at the end of a line (the agent's log cuts long lines, marked with "…"); the
// full node identifier in any case, with or without its dashes; and the query of
// every http(s) address in it.
QString masked(const QString &text, const QString &nodeId, const QStringList &secrets);
// The report, the environment and the log lines, all of it masked.
QString exportText(const QString &report, const Environment &environment, const QStringList &logLines,
    const QString &nodeId, const QStringList &secrets);

}
