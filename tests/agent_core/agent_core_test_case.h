// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent_library.h"

#include <QObject>
#include <QStringList>

// Base of the agent core's test executables: the library opened once per process
// as the app opens it, and after every test the agent stopped and every answer
// found well formed.
class AgentCoreTestCase : public QObject {
    Q_OBJECT

protected slots:
    // Found by name through the derived test class's meta-object; a derived class
    // that has its own calls these first.
    void initTestCase();
    void cleanup();

protected:
    // Pages from offset until no line is left; returns the lines, the final offset in *next.
    QStringList logsFrom(qint64 offset, qint64* next = nullptr);
    qint64 nextLogOffset();
    QStringList retryDelaysFrom(qint64 offset);
    bool connected() { return agent.status().value("connected").toBool(); }
    bool running() { return agent.status().value("running").toBool(); }

    AgentLibrary agent { VANTREL_AGENT_LIBRARY };
};
