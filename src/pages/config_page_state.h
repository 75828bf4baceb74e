// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "console/update_info.h"
#include "console/update_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AgentService;

// The settings screen's state: the running version, read once as the screen
// opens; the update check on request, one at a time; the console's web site; and
// what the agent service holds of the connection. Created with the screen and
// gone with it: a check that ends later shows nothing. It never owns the agent
// service it is given.
class ConfigPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentService *agentService READ agentService WRITE setAgentService NOTIFY agentServiceChanged)

    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(QString websiteUrl READ websiteUrl CONSTANT)

    Q_PROPERTY(QString consoleAddress READ consoleAddress NOTIFY agentServiceChanged)
    Q_PROPERTY(bool tokenSaved READ tokenSaved NOTIFY agentServiceChanged)
    Q_PROPERTY(QString nodeId READ nodeId NOTIFY agentServiceChanged)

    // What the system has registered, read again after every change.
    Q_PROPERTY(bool loginStartup READ loginStartup NOTIFY loginStartupChanged)

public:
    explicit ConfigPageState(QObject *parent = nullptr);

    AgentService *agentService() const { return _agentService; }
    void setAgentService(AgentService *agentService);

    // The library's version text unchanged, or why it could not be read.
    QString versionText() const;
    bool checking() const { return _checking; }
    QString websiteUrl() const;

    QString consoleAddress() const;
    bool tokenSaved() const;
    QString nodeId() const;

    // Starts a check unless one of this screen is running.
    Q_INVOKABLE void checkUpdate();
    Q_INVOKABLE void openWebsite() const;
    Q_INVOKABLE void copyNodeId();

    bool loginStartup() const { return _loginStartup; }
    // Asks the system to start the app at login, or not; a refusal is an error
    // toast, and the switch then shows what is registered.
    Q_INVOKABLE void setLoginStartup(bool enabled);

Q_SIGNALS:
    void agentServiceChanged();
    void checkingChanged();
    void loginStartupChanged();
    // A message for the screen's toast: "plain" or "error".
    void toastRequested(const QString &text, const QString &variant);
    // A newer version is published: the screen offers it in the update dialog.
    void updateFound(const UpdateInfo &info);

private:
    // The tests hand in a scripted update check: a public setter would let any
    // caller replace the check the user relies on.
    friend class TestConfigPage;
    friend class TestHomePage;

    QCoro::Task<> _checkUpdate();
    void _setChecking(bool checking);
    void _readLoginStartup();

    QPointer<AgentService> _agentService;
    QMetaObject::Connection _agentChanged;
    std::optional<QString> _version;
    QString _versionError;
    bool _checking = false;
    bool _loginStartup = false;
    UpdateService::Check _check = &UpdateService::checkUpdate;
};
