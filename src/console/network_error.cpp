// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/network_error.h"

NetworkError::NetworkError(const QString &text)
    : std::runtime_error(text.toStdString())
{ }

NetworkError NetworkError::unreachable(const QString &reason)
{
    return NetworkError(QStringLiteral("无法连接到控制台：%1").arg(reason));
}

NetworkError NetworkError::timedOut()
{
    return NetworkError(QStringLiteral("控制台没有及时响应，请稍后重试"));
}

NetworkError NetworkError::tooLarge()
{
    return NetworkError(QStringLiteral("控制台的响应过大，已停止读取"));
}
