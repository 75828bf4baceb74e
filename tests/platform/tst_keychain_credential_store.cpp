// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#ifdef VANTREL_SECRET_SERVICE
#include "secret_service_entries.h"
#endif

#include "common/build_settings.h"
#include "platform/keychain_credential_store.h"
#include "platform/keychain_failure.h"
#include "platform/platform_registration.h"
#include "platform/platform_services.h"
#include "platform/store_error.h"
#include "platform/store_names.h"

#ifdef VANTREL_SECRET_SERVICE
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#endif
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>
#include <qt6keychain/keychain.h>

#include <memory>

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
        // A second write replaces the entry.
        awaitTask(store.write(QStringLiteral("token"), QString()));
        QCOMPARE(awaitTask(store.read(QStringLiteral("token"))), std::optional<QString>(QString()));
#ifdef VANTREL_SECRET_SERVICE
        QCOMPARE(secretServiceEntries(store.service(), QStringLiteral("token")), 1);
#endif
        awaitTask(store.remove(QStringLiteral("token")));
        QCOMPARE(awaitTask(store.read(QStringLiteral("token"))), std::optional<QString>());
#ifdef VANTREL_SECRET_SERVICE
        QCOMPARE(secretServiceEntries(store.service(), QStringLiteral("token")), 0);
#endif
        awaitTask(store.remove(QStringLiteral("token")));
    }

    // A build for another console (the development one, say) has keychain entries
    // of its own: it neither sees nor deletes the released app's sign-in, and the
    // released app never sees its.
    void consolesKeepTheirSignInsApart()
    {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NO_KEYCHAIN"))
            QSKIP("no keychain in this run");
        const QString release = QStringLiteral("https://console.vantrel.example");
        const QString token = QStringLiteral("token");
        KeychainCredentialStore released(StoreNames::forConsole(release, release).credentialService);
        KeychainCredentialStore development(
            StoreNames::forConsole(QStringLiteral("http://127.0.0.1:8787"), release).credentialService);
        KeychainCredentialStore staging(
            StoreNames::forConsole(QStringLiteral("https://staging.vantrel.example"), release).credentialService);

        awaitTask(released.write(token, QStringLiteral("real-token")));
        QCOMPARE(awaitTask(development.read(token)), std::optional<QString>());
        awaitTask(development.write(token, QStringLiteral("demo-token")));
        QCOMPARE(awaitTask(staging.read(token)), std::optional<QString>());
        QCOMPARE(awaitTask(released.read(token)), std::optional<QString>(QStringLiteral("real-token")));
        // Signing out of the development build.
        awaitTask(development.remove(token));
        QCOMPARE(awaitTask(released.read(token)), std::optional<QString>(QStringLiteral("real-token")));
        // Where every earlier version of the released app kept it.
        KeychainCredentialStore plain(QStringLiteral("Vantrel"));
        QCOMPARE(awaitTask(plain.read(token)), std::optional<QString>(QStringLiteral("real-token")));
        awaitTask(released.remove(token));
    }

    // The app's own credential store is the one of the console it was built for:
    // a build for the development console never uses the release one's.
    void appUsesTheEntriesOfItsConsole()
    {
        registerPlatformServices();
        const auto *store = dynamic_cast<KeychainCredentialStore *>(&PlatformServices::credentialStore());
        QVERIFY(store);
        QCOMPARE(store->service(), StoreNames::forThisBuild().credentialService);
        if (BuildSettings::consoleBaseUrl() != BuildSettings::releaseConsoleUrl())
            QVERIFY(store->service() != QStringLiteral("Vantrel"));
    }

    // QtKeychain's plain-text fallback would keep a secret in a file when the
    // keychain is missing; whatever a job was made with, ours run without it.
    void plainTextFallbackStaysOff()
    {
        const std::unique_ptr<QKeychain::Job> jobs[] = {
            std::make_unique<QKeychain::ReadPasswordJob>(QStringLiteral("Vantrel test")),
            std::make_unique<QKeychain::WritePasswordJob>(QStringLiteral("Vantrel test")),
            std::make_unique<QKeychain::DeletePasswordJob>(QStringLiteral("Vantrel test")),
        };
        for (const auto &job : jobs) {
            job->setInsecureFallback(true);
            KeychainCredentialStore::prepare(job.get());
            QVERIFY(!job->insecureFallback());
            QVERIFY(!job->autoDelete());
        }
    }

    // A keychain that has not answered within the time-out is an error; the job
    // left behind neither blocks the next one nor outlives its answer.
    void unansweredKeychainTimesOut()
    {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NO_KEYCHAIN"))
            QSKIP("no keychain in this run");
        const QString service = QStringLiteral("Vantrel test ") + QUuid::createUuid().toString();
        // No D-Bus round trip to the keyring finishes within no time at all.
        KeychainCredentialStore hasty(service, std::chrono::milliseconds(0));
        QCOMPARE(taskError<StoreError>(hasty.read(QStringLiteral("token"))),
            QStringLiteral("读取系统钥匙串超时：系统钥匙串没有响应"));

        KeychainCredentialStore patient(service);
        awaitTask(patient.write(QStringLiteral("token"), QStringLiteral("after")));
        QCOMPARE(awaitTask(patient.read(QStringLiteral("token"))), std::optional<QString>(QStringLiteral("after")));
        awaitTask(patient.remove(QStringLiteral("token")));
    }

    // A session whose Secret Service is missing answers "not found" to every
    // read; that must not pass for a signed-out user with nothing stored.
    void missingSecretServiceIsNotNothingStored()
    {
#ifdef VANTREL_SECRET_SERVICE
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NO_KEYCHAIN"))
            QSKIP("no keychain in this run");
        const QString service = QStringLiteral("Vantrel test ") + QUuid::createUuid().toString();
        KeychainCredentialStore store(service, std::chrono::seconds(20),
            SecretServiceProbe(
                QStringLiteral("org.vantrel.test.NoSecrets") + QUuid::createUuid().toString(QUuid::Id128)));
        QCOMPARE(taskError<StoreError>(store.read(QStringLiteral("token"))),
            QStringLiteral("读取系统钥匙串失败：没有可用的系统钥匙串（本会话中没有 Secret Service）"));
#else
        QSKIP("the Secret Service is the keychain on Linux only");
#endif
    }

    // A keyring locked again after it was opened asks the user through its own
    // prompt; one refused (here there is no one to show it to) is an error, never
    // "nothing stored", and a sign-out it stopped is not reported as done. Run in
    // a keyring of its own, since it locks it.
    void lockedKeyringWhosePromptIsRefused()
    {
#ifdef VANTREL_SECRET_SERVICE
        if (!qEnvironmentVariableIsSet("VANTREL_TEST_PRIVATE_KEYRING"))
            QSKIP("runs only in a keyring of its own");
        const QString service = QStringLiteral("Vantrel test ") + QUuid::createUuid().toString();
        KeychainCredentialStore store(service);
        awaitTask(store.write(QStringLiteral("token"), QStringLiteral("secret")));
        QDBusMessage lock = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
            QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
            QStringLiteral("Lock"));
        lock << QVariant::fromValue(
            QList<QDBusObjectPath> { QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default")) });
        QCOMPARE(QDBusConnection::sessionBus().call(lock).type(), QDBusMessage::ReplyMessage);

        QCOMPARE(taskError<StoreError>(store.read(QStringLiteral("token"))),
            QStringLiteral("读取系统钥匙串失败：系统钥匙串已锁定，解锁被拒绝"));
        QCOMPARE(taskError<StoreError>(store.write(QStringLiteral("token"), QStringLiteral("other"))),
            QStringLiteral("写入系统钥匙串失败：系统钥匙串已锁定，解锁被拒绝"));
        QCOMPARE(taskError<StoreError>(store.remove(QStringLiteral("token"))),
            QStringLiteral("删除钥匙串条目失败：系统钥匙串已锁定，解锁被拒绝"));
        QCOMPARE(secretServiceEntries(service, QStringLiteral("token")), 1);
#else
        QSKIP("the Secret Service is the keychain on Linux only");
#endif
    }

    // What the user reads tells which of the four things happened, whatever words
    // the keyring used.
    void failureTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unlock refused") << int(QKeychain::AccessDenied)
                                        << "Cannot create an item in a locked collection"
                                        << "系统钥匙串已锁定，解锁被拒绝";
        QTest::newRow("no backend") << int(QKeychain::NoBackendAvailable) << "No keychain service available"
                                    << "没有可用的系统钥匙串";
        QTest::newRow("exited mid-call")
            << int(QKeychain::OtherError)
            << "GDBus.Error:org.freedesktop.DBus.Error.NoReply: Message recipient disconnected from message bus "
               "without replying"
            << "系统钥匙串在应答前退出了";
        QTest::newRow("connection dropped") << int(QKeychain::OtherError) << "The connection is closed"
                                            << "系统钥匙串在应答前退出了";
        QTest::newRow("no reason given") << int(QKeychain::OtherError) << "  "
                                         << "系统钥匙串不可用";
        QTest::newRow("its own reason") << int(QKeychain::OtherError) << "No such secret collection at path: /"
                                        << "系统钥匙串不可用：No such secret collection at path: /";
    }
    void failureTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QCOMPARE(KeychainFailure::reason(code, message), reason);
    }

    void unavailableKeychainFails()
    {
        if (!qEnvironmentVariableIsSet("VANTREL_TEST_NO_KEYCHAIN"))
            QSKIP("runs only without a session bus");
        KeychainCredentialStore store(QStringLiteral("Vantrel test"), std::chrono::seconds(10));
        const QString secret = QStringLiteral("clear-text-canary-") + QUuid::createUuid().toString(QUuid::Id128);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(taskError<StoreError>(store.read(QStringLiteral("token"))),
            QStringLiteral("读取系统钥匙串失败：没有可用的系统钥匙串（无 D-Bus 会话总线）"));
        QCOMPARE(taskError<StoreError>(store.write(QStringLiteral("token"), secret)),
            QStringLiteral("写入系统钥匙串失败：没有可用的系统钥匙串（无 D-Bus 会话总线）"));
        QVERIFY(clock.elapsed() < 10000);
        // Without a keychain the secret is refused, not kept in a plain file instead.
        QVERIFY(!taskError<StoreError>(store.read(QStringLiteral("token"))).isEmpty());
        // Where QSettings, the fallback's store, would have put it.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDirIterator files(config, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
        }
    }
};

QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
