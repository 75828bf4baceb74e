// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt_network_changes.h"

#include "platform/store_error.h"

#include <QNetworkInformation>

// Loads Qt's default network information backend, without which the singleton does not exist, and
// chains its reachability and transport medium signals to the inherited `changed`, throwing before
// anything is connected when there is no backend.
QtNetworkChanges::QtNetworkChanges(QObject *parent)
    : NetworkChanges(parent)
{
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance())
        throw StoreError(QStringLiteral("无法监听网络变化：系统没有网络状态服务"));
    QNetworkInformation *information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this, &NetworkChanges::changed);
    connect(information, &QNetworkInformation::transportMediumChanged, this, &NetworkChanges::changed);
}
