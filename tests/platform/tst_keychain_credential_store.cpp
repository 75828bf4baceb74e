// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"

#include "platform/keychain_credential_store.h"
#include "platform/store_error.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUuid>

// Talks to the real Secret Service of the private session bus that the test
// command starts; it never sees the user's own keyring.
class TestKeychainCredentialStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NO_KEYCHAIN"))
            QSKIP("no keychain in this run");
        KeychainCredentialStore store(QStringLiteral("Vantrel test ") + QUuid::createUuid().toString());
        const QString secret = QStringLiteral("sid=abc; 令牌=1");

        QCOMPARE(awaitTask(store.read(QStringLiteral("token"))), std::optional<QString>());
        awaitTask(store.write(QStringLiteral("token"), secret));
        QCOMPARE(awaitTask(store.read(QStringLiteral("token"))), std::optional<QString>(secret));
        awaitTask(store.write(QStringLiteral("token"), QString()));
        QCOMPARE(awaitTask(store.read(QStringLiteral("token"))), std::optional<QString>(QString()));
        awaitTask(store.remove(QStringLiteral("token")));
        QCOMPARE(awaitTask(store.read(QStringLiteral("token"))), std::optional<QString>());
        awaitTask(store.remove(QStringLiteral("token")));
    }

    void unavailableKeychainFails()
    {
        if (!qEnvironmentVariableIsSet("VANTREL_TEST_NO_KEYCHAIN"))
            QSKIP("runs only without a session bus");
        KeychainCredentialStore store(QStringLiteral("Vantrel test"), std::chrono::seconds(10));
        QElapsedTimer clock;
        clock.start();
        const QString error = taskError<StoreError>(store.read(QStringLiteral("token")));
        QVERIFY2(!error.isEmpty(), "reading without a Secret Service must fail");
        QVERIFY2(error.startsWith(QStringLiteral("读取系统钥匙串")), qPrintable(error));
        QVERIFY(!taskError<StoreError>(store.write(QStringLiteral("token"), QStringLiteral("x"))).isEmpty());
        QVERIFY(clock.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
