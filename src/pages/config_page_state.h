// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AgentService;

// The settings screen's state. Created with the screen and gone with it; it never
// owns the agent service it is given.
class ConfigPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentService *agentService READ agentService WRITE setAgentService NOTIFY agentServiceChanged)

public:
    explicit ConfigPageState(QObject *parent = nullptr);

    AgentService *agentService() const { return _agentService; }
    void setAgentService(AgentService *agentService);

Q_SIGNALS:
    void agentServiceChanged();

private:
    friend class TestConfigPage;

    QPointer<AgentService> _agentService;
};
