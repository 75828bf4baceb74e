// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

class AgentService;

// The one start/stop action of the app, whichever control the user takes it from
// (the home screen's button, the tray's menu): a running agent is stopped, a
// stopped one started once a configuration load in progress has ended, the user is
// signed in and the configuration holds a server and a token. The
// caller shows what comes back in its own way. A start or stop that throws instead
// of answering leaves through the task; nothing here changes a flag of the service.
namespace AgentToggle {

struct Outcome {
    // For the user: the `error` text of the agent core's answer unchanged, why the
    // service cannot start now (signed out, sign-in unreadable), or that the server
    // and token are missing. Empty when there is nothing to say.
    QString error;
    // The server or the token is missing: nothing was started, and the user is to
    // be taken to where they are set.
    bool needsConfiguration = false;
};

QCoro::Task<Outcome> toggle(QPointer<AgentService> agent);

}
