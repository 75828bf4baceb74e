// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The outcome of one update check, a plain value the screens hand to the update
// dialog. `downloadUrl` is empty unless `hasUpdate`.
class UpdateInfo
{
    Q_GADGET
    QML_VALUE_TYPE(updateInfo)
    Q_PROPERTY(QString currentVersion MEMBER currentVersion)
    Q_PROPERTY(QString latestVersion MEMBER latestVersion)
    Q_PROPERTY(bool hasUpdate MEMBER hasUpdate)
    Q_PROPERTY(QString downloadUrl MEMBER downloadUrl)

public:
    QString currentVersion;
    QString latestVersion;
    bool hasUpdate = false;
    QString downloadUrl;

    friend bool operator==(const UpdateInfo &, const UpdateInfo &) = default;
};
Q_DECLARE_METATYPE(UpdateInfo)
