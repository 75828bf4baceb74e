// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/secret_service_probe.h"

#include "platform/keychain_failure.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QMap>

namespace {
using Attributes = QMap<QString, QString>;

const QString noReply = QStringLiteral("系统钥匙串没有响应");

// QtKeychain's desktop detection for Plasma 5, where it prefers KWallet.
bool plasma5Desktop()
{
    const QByteArray version = qgetenv("KDE_SESSION_VERSION");
    const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP");
    if (current == "KDE")
        return version == "5";
    if (current == "GNOME" || current == "Unity" || current == "XFCE")
        return false;
    const QByteArray session = qgetenv("DESKTOP_SESSION");
    if (session == "kde")
        return version == "5";
    if (!session.isEmpty() && session != "kde")
        return false;
    if (!qgetenv("GNOME_DESKTOP_SESSION_ID").isEmpty())
        return false;
    return !qgetenv("KDE_FULL_SESSION").isEmpty() && version == "5";
}
}

SecretServiceProbe::SecretServiceProbe(QString service, std::chrono::milliseconds timeout)
    : _service(std::move(service))
    , _timeout(timeout)
{ }

QCoro::Task<QDBusMessage> SecretServiceProbe::_call(QString method, QVariantList arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        _service, QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"), method);
    call.setArguments(arguments);
    co_return co_await QDBusConnection::sessionBus().asyncCall(call, int(_timeout.count()));
}

QCoro::Task<std::optional<QString>> SecretServiceProbe::missing() const
{
    if (!QDBusConnection::sessionBus().isConnected())
        co_return noSessionBus();
    // The bus answers at once when no one serves the name and none can be
    // started, and starts the service when it can. A keyring without a default
    // collection is no fault: QtKeychain asks the service to create one on write.
    const QVariantList arguments { QStringLiteral("default") };
    const QDBusMessage reply = co_await _call(QStringLiteral("ReadAlias"), arguments);
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return describeError(reply);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SecretServiceProbe::leftBehind(QString keychainService, QString key) const
{
    if (!QDBusConnection::sessionBus().isConnected())
        co_return noSessionBus();
    static const bool registered = [] {
        qDBusRegisterMetaType<Attributes>();
        return true;
    }();
    Q_UNUSED(registered);
    // The attributes QtKeychain finds its entries by.
    const QVariantList arguments { QVariant::fromValue(
        Attributes { { QStringLiteral("user"), key }, { QStringLiteral("server"), keychainService } }) };
    const QDBusMessage reply = co_await _call(QStringLiteral("SearchItems"), arguments);
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return describeError(reply);
    // Two lists of objects, unlocked then locked; anything else says nothing either way.
    if (reply.signature() != u"aoao")
        co_return QStringLiteral("系统钥匙串的应答无法识别");
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0));
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(1));
    if (!locked.isEmpty())
        co_return KeychainFailure::lockedAndRefused();
    if (!unlocked.isEmpty())
        co_return QStringLiteral("系统钥匙串中的登录信息没有交出");
    co_return std::nullopt;
}

QCoro::Task<bool> SecretServiceProbe::kwalletServes()
{
    if (!plasma5Desktop() || !QDBusConnection::sessionBus().isConnected())
        co_return false;
    // The question and the half second QtKeychain asks it with.
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.kwalletd5"),
        QStringLiteral("/modules/kwalletd5"), QStringLiteral("org.kde.KWallet"), QStringLiteral("networkWallet"));
    const QDBusMessage reply = co_await QDBusConnection::sessionBus().asyncCall(call, 500);
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

QString SecretServiceProbe::describeError(const QDBusMessage &reply)
{
    if (QDBusError(reply).type() == QDBusError::ServiceUnknown)
        return KeychainFailure::noKeyring() + QStringLiteral("（本会话中没有 Secret Service）");
    if (timedOut(reply))
        return noReply;
    return KeychainFailure::reason(-1, reply.errorMessage());
}

QString SecretServiceProbe::noSessionBus()
{
    return KeychainFailure::noKeyring() + QStringLiteral("（无 D-Bus 会话总线）");
}

bool SecretServiceProbe::timedOut(const QDBusMessage &reply)
{
    // The bus says NoReply too when the service exits before it answers: that
    // is a keyring gone, not a slow one.
    if (KeychainFailure::peerLeft(reply.errorMessage()))
        return false;
    const QDBusError::ErrorType error = QDBusError(reply).type();
    return error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut;
}
