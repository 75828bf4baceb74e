// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"

#include "platform/secret_service_probe.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QTest>
#include <QUuid>

// A stand-in Secret Service on the test session's bus, on a name of its own,
// that names whatever default keyring the test gives it.
class FakeSecretService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Service")

public:
    QString defaultKeyring;

public Q_SLOTS:
    QDBusObjectPath ReadAlias(const QString &name)
    {
        return QDBusObjectPath(name == u"default" ? defaultKeyring : QStringLiteral("/"));
    }
};

// "No credential store" and "nothing stored" are told apart by asking the bus.
class TestSecretServiceProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tellsWhetherAKeyringIsThere_data()
    {
        QTest::addColumn<bool>("served");
        QTest::addColumn<QString>("defaultKeyring");
        QTest::addColumn<QString>("missing");
        QTest::newRow("default keyring") << true << "/org/freedesktop/secrets/collection/login" << QString();
        QTest::newRow("no default keyring") << true << "/"
                                            << "系统钥匙串没有默认钥匙圈，无法保存登录信息";
        QTest::newRow("nobody serves the name")
            << false << QString() << "没有可用的系统钥匙串（本会话中没有 Secret Service）";
    }
    void tellsWhetherAKeyringIsThere()
    {
        QFETCH(bool, served);
        QFETCH(QString, defaultKeyring);
        QFETCH(QString, missing);
        const QString name = QStringLiteral("org.vantrel.test.Secrets") + QUuid::createUuid().toString(QUuid::Id128);
        // Its own connection, so the probe's call goes through the bus as it would
        // to a real service.
        const QString connectionName = QStringLiteral("fake-secret-service-") + name;
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        QVERIFY(connection.isConnected());
        FakeSecretService service;
        service.defaultKeyring = defaultKeyring;
        if (served) {
            QVERIFY(connection.registerObject(
                QStringLiteral("/org/freedesktop/secrets"), &service, QDBusConnection::ExportAllSlots));
            QVERIFY(connection.registerService(name));
        }

        const std::optional<QString> result = awaitTask(SecretServiceProbe(name).missing());
        QCOMPARE(result.value_or(QString()), missing);
        QCOMPARE(result.has_value(), !missing.isEmpty());
        QDBusConnection::disconnectFromBus(connectionName);
    }
};

QTEST_GUILESS_MAIN(TestSecretServiceProbe)
#include "tst_secret_service_probe.moc"
