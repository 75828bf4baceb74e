// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/secret_service_probe.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>

SecretServiceProbe::SecretServiceProbe(QString service, std::chrono::milliseconds timeout)
    : _service(std::move(service))
    , _timeout(timeout)
{ }

QCoro::Task<std::optional<QString>> SecretServiceProbe::missing() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return noSessionBus();
    // One call tells all: the bus answers at once when no one serves the name and
    // none can be started, starts the service when it can, and the service names
    // its default keyring ("/" when it has none).
    QDBusMessage call = QDBusMessage::createMethodCall(_service, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    const QDBusMessage reply = co_await bus.asyncCall(call, int(_timeout.count()));
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return describeError(reply);
    if (defaultKeyring(reply).isEmpty())
        co_return noDefaultKeyring();
    co_return std::nullopt;
}

QString SecretServiceProbe::describeError(const QDBusMessage &reply)
{
    if (QDBusError(reply).type() == QDBusError::ServiceUnknown)
        return QStringLiteral("没有可用的系统钥匙串（本会话中没有 Secret Service）");
    if (timedOut(reply))
        return QStringLiteral("系统钥匙串没有响应");
    return QStringLiteral("系统钥匙串不可用：%1").arg(reply.errorMessage());
}

QString SecretServiceProbe::noSessionBus()
{
    return QStringLiteral("没有可用的系统钥匙串（无 D-Bus 会话总线）");
}

bool SecretServiceProbe::timedOut(const QDBusMessage &reply)
{
    const QDBusError::ErrorType error = QDBusError(reply).type();
    return error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut;
}

QString SecretServiceProbe::defaultKeyring(const QDBusMessage &reply)
{
    // The service names "/" when it has no default keyring.
    const QString keyring = reply.arguments().value(0).value<QDBusObjectPath>().path();
    return keyring == u"/" ? QString() : keyring;
}

QString SecretServiceProbe::noDefaultKeyring()
{
    return QStringLiteral("系统钥匙串没有默认钥匙圈，无法保存登录信息");
}
