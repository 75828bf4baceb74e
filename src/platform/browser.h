// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Hands web addresses to the user's browser through the registered URL opener,
// for the views and for the screens' states.
class Browser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Asks once and returns: the outcome is neither awaited nor shown. A refusal,
    // or no opener registered, is one log line.
    static void openUrl(const QString &url);
    Q_INVOKABLE void open(const QString &url) const { openUrl(url); }
};
