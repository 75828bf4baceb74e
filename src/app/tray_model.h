// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent/agent_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the tray shows and does, apart from the platform's tray icon that draws
// it: the agent's state in words and as an icon for the panel's tone, the same
// start/stop action as the home screen's button, opening the window and quitting.
class TrayModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentService *agentService READ agentService WRITE setAgentService NOTIFY changed)
    // Starting needs a sign-in; stopping a running agent never does.
    Q_PROPERTY(bool signedIn READ signedIn WRITE setSignedIn NOTIFY changed)
    // The panel the icon sits on is dark: light strokes then.
    Q_PROPERTY(bool darkPanel READ darkPanel WRITE setDarkPanel NOTIFY changed)
    // "stopped", "connecting" or "connected".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // The icon's resource path, for the state and the panel's tone.
    Q_PROPERTY(QString iconPath READ iconPath NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)
    Q_PROPERTY(bool toggleEnabled READ toggleEnabled NOTIFY changed)
    Q_PROPERTY(QString openText READ openText CONSTANT)
    Q_PROPERTY(QString quitText READ quitText CONSTANT)

public:
    explicit TrayModel(QObject *parent = nullptr);

    AgentService *agentService() const { return _agentService; }
    void setAgentService(AgentService *agentService);
    bool signedIn() const { return _signedIn; }
    void setSignedIn(bool signedIn);
    bool darkPanel() const { return _darkPanel; }
    void setDarkPanel(bool dark);

    QString status() const;
    QString statusText() const;
    // "tray-<status>-<light|dark>", the tone being the panel's.
    QString iconName() const;
    QString iconPath() const;
    QString toggleText() const;
    bool toggleEnabled() const;
    static QString openText();
    static QString quitText();

    // The start/stop entry.
    Q_INVOKABLE void toggle();
    // The "open" entry and a click on the icon.
    Q_INVOKABLE void openWindow();
    // The quit entry: a running agent is stopped first, once however often it is
    // chosen; then quitRequested.
    Q_INVOKABLE void quit();

Q_SIGNALS:
    void changed();
    // What the home screen would show in a toast, for the tray to tell the user.
    void messageRequested(const QString &title, const QString &text);
    // The window is to be shown and raised.
    void windowRequested();
    // The agent has been stopped if it ran: the process may end.
    void quitRequested();

private:
    // The tests run the start/stop entry as a menu drawn before a sign-out began
    // would, past the check that disables it now.
    friend class TestTrayModel;

    QCoro::Task<> _toggle();

    QPointer<AgentService> _agentService;
    QMetaObject::Connection _listener;
    bool _signedIn = false;
    bool _darkPanel = false;
    bool _quitting = false;
};
