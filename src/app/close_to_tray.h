// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent/agent_service.h"

#include <QObject>
#include <QPointer>

class DesktopNotifier;
class DesktopOptions;
class QWindow;

// Closing the window while the agent runs hides it instead, so the agent goes on
// from the tray; the first time, the user is told so once. Without a running
// agent, a tray to come back from, or the user's consent, closing ends the app.
class CloseToTray : public QObject
{
    Q_OBJECT

public:
    CloseToTray(DesktopOptions &options, DesktopNotifier &notifier, QObject *parent = nullptr);

    void setAgentService(AgentService *agentService) { _agentService = agentService; }
    // Closing this window is what is watched.
    void watch(QWindow *window);
    // A close at this moment would hide the window; the desktop is asked for its
    // tray at every close, as a panel may come or go.
    bool keepsRunning() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DesktopOptions &_options;
    DesktopNotifier &_notifier;
    QPointer<AgentService> _agentService;
    QPointer<QWindow> _window;
};
