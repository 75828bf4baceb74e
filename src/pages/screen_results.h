// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "console/update_info.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What a screen has to tell the user (a toast, an update offer) goes out only
// while that screen is in front, so a check started on the settings screen never
// lands over the log page opened meanwhile. A result that arrives behind another
// screen waits, the latest of each kind only, and goes out when the screen comes
// back; it is gone with the screen if the screen closes first.
class ScreenResults : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool inFront READ inFront WRITE setInFront NOTIFY inFrontChanged)

public:
    using QObject::QObject;

    bool inFront() const { return _inFront; }
    void setInFront(bool inFront);

    // variant: "plain" or "error".
    Q_INVOKABLE void toast(const QString &text, const QString &variant);
    Q_INVOKABLE void offerUpdate(const UpdateInfo &info);

Q_SIGNALS:
    void inFrontChanged();
    void toastShown(const QString &text, const QString &variant);
    void updateOffered(const UpdateInfo &info);

private:
    struct Toast {
        QString text;
        QString variant;
    };

    void _release();

    bool _inFront = true;
    std::optional<Toast> _heldToast;
    std::optional<UpdateInfo> _heldUpdate;
};
