// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "console/api_service.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The root of all screens: reads the stored sign-in once at start-up, then is
// either signed out or signed in.
class VantrelAppState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool initialized READ initialized NOTIFY stateChanged)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY stateChanged)
    Q_PROPERTY(QString startupError READ startupError NOTIFY stateChanged)
    Q_PROPERTY(ApiService *apiService READ apiService CONSTANT)

public:
    explicit VantrelAppState(QObject *parent = nullptr);

    bool initialized() const { return _initialized; }
    bool loggedIn() const { return _loggedIn; }
    QString startupError() const { return _startupError; }
    ApiService *apiService() { return &_apiService; }

    // Reads the stored sign-in again after it failed at start-up.
    Q_INVOKABLE void retry();

    void classBegin() override { }
    void componentComplete() override;

    QCoro::Task<> _init();

Q_SIGNALS:
    void stateChanged();

private:
    ApiService _apiService;
    bool _initialized = false;
    bool _loggedIn = false;
    QString _startupError;
};
