// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent/agent_service.h"
#include "console/update_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

// The home screen's state: what the agent is doing, read from the agent service
// at every notification and never kept here; the start/stop action and its error
// toasts; the clock that turns the connecting icon; one silent update check when
// first shown. Shown once, closed once: the view sets `shown` while it is in a
// window, and whatever arrives after closing (a notification, a start answer, the
// update check's result) changes nothing.
class HomePageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AgentService *agentService READ agentService WRITE setAgentService NOTIFY changed)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // The view says whether a user can see the screen: on top of its pages, in a
    // window neither hidden nor minimised. The icon turns only then.
    Q_PROPERTY(bool visibleToUser READ visibleToUser WRITE setVisibleToUser NOTIFY visibleToUserChanged)

    // "stopped", "connecting" or "connected".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString server READ server NOTIFY changed)
    Q_PROPERTY(QStringList connectIp READ connectIp NOTIFY changed)
    // How far the connecting icon has turned, 0 to 1 of a full turn; 0 when still.
    Q_PROPERTY(qreal spinTurn READ spinTurn NOTIFY spinTurnChanged)

public:
    explicit HomePageState(QObject *parent = nullptr);
    ~HomePageState() override;

    AgentService *agentService() const { return _agentService; }
    void setAgentService(AgentService *agentService);
    bool shown() const { return _lifecycle == Lifecycle::Shown; }
    // The first true is the first showing; the first false after it closes the
    // screen for good.
    void setShown(bool shown);
    bool visibleToUser() const { return _visibleToUser; }
    void setVisibleToUser(bool visible);

    QString status() const;
    QString statusText() const;
    bool isRunning() const;
    QString server() const;
    QStringList connectIp() const;
    qreal spinTurn() const;

    // The start/stop button.
    Q_INVOKABLE void toggleAgent();
    // The settings icon.
    Q_INVOKABLE void openConfig() { _openConfig(); }
    // A click on an address: onto the clipboard, with a confirmation.
    Q_INVOKABLE void copyAddress(const QString &address);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void shownChanged();
    void visibleToUserChanged();
    void spinTurnChanged();
    // The view opens the settings screen over this one.
    void configRequested();
    // variant: "plain" or "error".
    void toastRequested(const QString &text, const QString &variant);
    // The start-up check found another version: the view offers it.
    void updateFound(const UpdateInfo &info);

private:
    // The tests hand in a scripted update check and turn the icon by hand: a public
    // setter would let any caller replace the check the user relies on.
    friend class TestHomePageState;
    friend class TestHomePage;

    enum class Lifecycle { Created, Shown, Closed };

    QCoro::Task<> _toggleAgent();
    void _openConfig();
    void _showToast(const QString &text);
    void _onAgentChanged();
    void _applySpin();
    QCoro::Task<> _checkUpdate();
    void _applyShown();
    void _show();
    void _close();

    QPointer<AgentService> _agentService;
    AgentService::ListenerId _listener;
    QMetaObject::Connection _restartFailures;
    QVariantAnimation *_spinController = nullptr;
    UpdateService::Check _checkForUpdate = UpdateService::checkUpdate;
    Lifecycle _lifecycle = Lifecycle::Created;
    bool _wantShown = false;
    bool _visibleToUser = true;
    // The agent's last change asked for the connecting icon to turn.
    bool _spinWanted = false;
    bool _complete = false;
};
