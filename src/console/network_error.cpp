// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/network_error.h"

NetworkError::NetworkError(const QString &reason)
    : std::runtime_error(QStringLiteral("无法连接到控制台：%1").arg(reason).toStdString())
{ }
