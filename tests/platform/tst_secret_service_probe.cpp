// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"

#include "platform/secret_service_probe.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTest>
#include <QUuid>

namespace {
using Attributes = QMap<QString, QString>;
}

// A stand-in Secret Service on the test session's bus, on a name of its own, that
// answers a search with whatever the test gives it: faults no real keyring makes
// on purpose (a reply of the wrong shape) as well as the locked copies one does.
class FakeSecretService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Service")

public:
    QList<QDBusObjectPath> unlocked;
    QList<QDBusObjectPath> locked;
    bool malformed = false;
    Attributes asked;

public Q_SLOTS:
    QDBusObjectPath ReadAlias(const QString &) { return QDBusObjectPath(QStringLiteral("/")); }
    // Spelled out: the bus looks a slot's types up by the names moc saw.
    QList<QDBusObjectPath> SearchItems(const QMap<QString, QString> &attributes, QList<QDBusObjectPath> &lockedItems)
    {
        asked = attributes;
        if (malformed) {
            setDelayedReply(true);
            connection().send(message().createReply(QVariantList { QStringLiteral("/item/1") }));
            return {};
        }
        lockedItems = locked;
        return unlocked;
    }
};

// "No credential store", "locked" and "nothing stored" are told apart by asking the bus.
class TestSecretServiceProbe : public QObject
{
    Q_OBJECT

    struct Served {
        QString name;
        QString connectionName;
        ~Served() { QDBusConnection::disconnectFromBus(connectionName); }
    };

    // Serves `service` under a fresh name on its own connection, so the probe's
    // call goes through the bus as it would to a real service; nothing when null.
    static std::unique_ptr<Served> serve(FakeSecretService *service)
    {
        auto served = std::make_unique<Served>();
        served->name = QStringLiteral("org.vantrel.test.Secrets") + QUuid::createUuid().toString(QUuid::Id128);
        served->connectionName = QStringLiteral("fake-secret-service-") + served->name;
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, served->connectionName);
        if (service) {
            connection.registerObject(
                QStringLiteral("/org/freedesktop/secrets"), service, QDBusConnection::ExportAllSlots);
            connection.registerService(served->name);
        }
        return served;
    }

private Q_SLOTS:
    void initTestCase() { qDBusRegisterMetaType<Attributes>(); }

    // A keyring without a default collection is there all the same: QtKeychain
    // has the service create one when it writes.
    void tellsWhetherAKeyringIsThere_data()
    {
        QTest::addColumn<bool>("served");
        QTest::addColumn<QString>("missing");
        QTest::newRow("served, no default keyring") << true << QString();
        QTest::newRow("nobody serves the name") << false << "没有可用的系统钥匙串（本会话中没有 Secret Service）";
    }
    void tellsWhetherAKeyringIsThere()
    {
        QFETCH(bool, served);
        QFETCH(QString, missing);
        FakeSecretService service;
        const auto bus = serve(served ? &service : nullptr);
        const std::optional<QString> result = awaitTask(SecretServiceProbe(bus->name).missing());
        QCOMPARE(result.value_or(QString()), missing);
        QCOMPARE(result.has_value(), !missing.isEmpty());
    }

    void tellsWhetherAnEntryIsLeft_data()
    {
        QTest::addColumn<QStringList>("unlocked");
        QTest::addColumn<QStringList>("locked");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<QString>("left");
        const QStringList none;
        const QStringList one { QStringLiteral("/org/freedesktop/secrets/collection/login/1") };
        QTest::newRow("nothing stored") << none << none << false << QString();
        QTest::newRow("only a locked copy") << none << one << false << "系统钥匙串已锁定，解锁被拒绝";
        QTest::newRow("a copy not handed over") << one << none << false << "系统钥匙串中的登录信息没有交出";
        // A reply of the wrong shape reads as no items at all unless its shape is checked.
        QTest::newRow("malformed reply") << none << none << true << "系统钥匙串的应答无法识别";
    }
    void tellsWhetherAnEntryIsLeft()
    {
        QFETCH(QStringList, unlocked);
        QFETCH(QStringList, locked);
        QFETCH(bool, malformed);
        QFETCH(QString, left);
        FakeSecretService service;
        for (const QString &path : unlocked)
            service.unlocked.append(QDBusObjectPath(path));
        for (const QString &path : locked)
            service.locked.append(QDBusObjectPath(path));
        service.malformed = malformed;
        const auto bus = serve(&service);
        const std::optional<QString> result
            = awaitTask(SecretServiceProbe(bus->name).leftBehind(QStringLiteral("Vantrel"), QStringLiteral("token")));
        QCOMPARE(result.value_or(QString()), left);
        QCOMPARE(result.has_value(), !left.isEmpty());
        // Searched by the attributes QtKeychain files its entries under.
        QCOMPARE(service.asked,
            (Attributes { { QStringLiteral("user"), QStringLiteral("token") },
                { QStringLiteral("server"), QStringLiteral("Vantrel") } }));
    }

    // The bus says NoReply both when the keyring is slow and when it exits before
    // it answers; only its words tell them apart.
    void describesWhatTheBusSaid_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("described");
        QTest::newRow("exited mid-call") << int(QDBusError::NoReply)
                                         << "Message recipient disconnected from message bus without replying"
                                         << "系统钥匙串在应答前退出了";
        QTest::newRow("no answer in time")
            << int(QDBusError::NoReply)
            << "Did not receive a reply. Possible causes include: the remote application did not send a reply, "
               "the message bus security policy blocked the reply, the reply timeout expired, or the network "
               "connection was broken."
            << "系统钥匙串没有响应";
        QTest::newRow("nobody serves the name")
            << int(QDBusError::ServiceUnknown)
            << "The name org.freedesktop.secrets was not provided by any .service files"
            << "没有可用的系统钥匙串（本会话中没有 Secret Service）";
        QTest::newRow("its own reason") << int(QDBusError::Failed) << ""
                                        << "系统钥匙串不可用";
    }
    void describesWhatTheBusSaid()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QString, described);
        const QDBusMessage reply = QDBusMessage::createError(QDBusError::ErrorType(type), message);
        QCOMPARE(SecretServiceProbe::describeError(reply), described);
    }
};

QTEST_GUILESS_MAIN(TestSecretServiceProbe)
#include "tst_secret_service_probe.moc"
