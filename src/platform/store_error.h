// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <stdexcept>

// A credential or preferences store could not do what was asked. The text is for
// the user; it never carries a stored value.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString())
    { }

    // What the system keychain did with `action` ("读取系统钥匙串", ...), for the user.
    static StoreError failed(const QString &action, const QString &reason)
    {
        return StoreError(QStringLiteral("%1失败：%2").arg(action, reason));
    }
    static StoreError keychainTimedOut(const QString &action)
    {
        return StoreError(QStringLiteral("%1超时：系统钥匙串没有响应").arg(action));
    }
};
