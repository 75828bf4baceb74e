// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent/agent_service.h"
#include "console/api_service.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The root of all screens: owns the process's two services, reads the stored
// sign-in once at start-up, then is either signed out or signed in and switches
// between the two on sign-in and sign-out. The agent core is opened once the
// sign-in is read: before the home screen, or after the login screen's first frame.
class VantrelAppState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool initialized READ initialized NOTIFY stateChanged)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY stateChanged)
    Q_PROPERTY(QString startupError READ startupError NOTIFY stateChanged)
    Q_PROPERTY(QString agentCoreError READ agentCoreError NOTIFY stateChanged)
    Q_PROPERTY(QString agentCoreFile READ agentCoreFile NOTIFY stateChanged)
    Q_PROPERTY(QString agentCoreReason READ agentCoreReason NOTIFY stateChanged)
    Q_PROPERTY(ApiService *apiService READ apiService CONSTANT)
    Q_PROPERTY(AgentService *agentService READ agentService NOTIFY stateChanged)
    // The view reports it: signed in, with the home screen on top of its page stack.
    Q_PROPERTY(bool homeInView READ homeInView WRITE setHomeInView NOTIFY homeInViewChanged)

public:
    explicit VantrelAppState(QObject *parent = nullptr);
    // Disposes of the agent service; a running agent keeps running.
    ~VantrelAppState() override;

    bool initialized() const { return _initialized; }
    bool loggedIn() const { return _loggedIn; }
    QString startupError() const { return _startupError; }
    // Why the agent core library could not be opened; empty once it is open.
    QString agentCoreError() const { return _agentCoreError; }
    // The same failure in two parts, for a screen whose title already says it:
    // the library's file name, and what went wrong with it.
    QString agentCoreFile() const { return _agentCoreFile; }
    QString agentCoreReason() const { return _agentCoreReason; }
    ApiService *apiService() { return &_apiService; }
    // Null until the stored sign-in has been read, and while agentCoreError() is set.
    AgentService *agentService() { return _agentService.get(); }
    bool homeInView() const { return _homeInView; }
    void setHomeInView(bool inView);

    // Reads the stored sign-in again after it failed at start-up.
    Q_INVOKABLE void retry();
    // Opens the agent core library again after it could not be opened.
    Q_INVOKABLE void retryAgentCore();

    // A sign-in has stored its token: reload the agent's configuration in the
    // background and show the home screen at once.
    Q_INVOKABLE void _onLoginSuccess();
    // Runs _onLogout for the view; a failure is logged and the home screen stays.
    Q_INVOKABLE void logout();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void stateChanged();
    void homeInViewChanged();
    // The agent could not be stopped, so the user stays signed in: for the home
    // screen to say why.
    void logoutFailed(const QString &error);

private:
    // The tests await start-up and sign-out as the tasks they are, to see what they
    // throw, where the app only reports it.
    friend class TestVantrelAppState;

    QCoro::Task<> _init();
    QCoro::Task<> _onLogout();
    std::unique_ptr<AgentService> _openAgentCore();
    // Whether it tried: the service, or the reason it could not be opened, is new.
    bool _openAgentCoreIfClosed();
    // Opens the core after the window's next frame; false when no frame is coming.
    bool _openAgentCoreOnceDrawn();
    void _stopForSignOut();

    QString _agentCoreError;
    QString _agentCoreFile;
    QString _agentCoreReason;
    std::unique_ptr<AgentService> _agentService;
    ApiService _apiService;
    bool _initialized = false;
    bool _loggedIn = false;
    QString _startupError;
    bool _homeInView = false;
};
