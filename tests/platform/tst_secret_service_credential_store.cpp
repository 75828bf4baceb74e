// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"

#include "common/build_settings.h"
#include "platform/keychain_credential_store.h"
#include "platform/platform_registration.h"
#include "platform/platform_services.h"
#include "platform/secret_service_credential_store.h"
#include "platform/secret_transfer_cipher.h"
#include "platform/store_error.h"
#include "platform/store_names.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QTest>
#include <QUuid>

#include <openssl/bn.h>

namespace {

QString uniqueService()
{
    return QStringLiteral("Vantrel test ") + QUuid::createUuid().toString();
}

const QString token = QStringLiteral("token");

// How many entries the keyring holds for this key and service, asked of it directly.
int entriesFor(const QString &service, const QString &key)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage search = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("SearchItems"));
    search << QVariant::fromValue(
        QMap<QString, QString> { { QStringLiteral("user"), key }, { QStringLiteral("server"), service } });
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return -1;
    return int(qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0)).size()
        + qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(1)).size());
}

QByteArray primeMinus(unsigned long n)
{
    BIGNUM *p = BN_get_rfc2409_prime_1024(nullptr);
    BN_sub_word(p, n);
    QByteArray bytes(BN_num_bytes(p), '\0');
    BN_bn2bin(p, reinterpret_cast<unsigned char *>(bytes.data()));
    BN_free(p);
    return bytes;
}

} // namespace

// Talks to the real Secret Service of the private session bus that the test
// command starts; it never sees the user's own keyring.
class TestSecretServiceCredentialStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NO_KEYCHAIN")
            && QTest::currentTestFunction() != QLatin1String("withoutSessionBus"))
            QSKIP("no keychain in this run");
    }

    void roundTrip()
    {
        const QString service = uniqueService();
        SecretServiceCredentialStore store(service);
        SecretServiceCredentialStore otherConsole(uniqueService());
        const QString secret = QStringLiteral("sid=abc; 令牌=1");

        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>());
        awaitTask(store.write(token, secret));
        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>(secret));
        QCOMPARE(awaitTask(otherConsole.read(token)), std::optional<QString>());
        // A second write replaces the entry.
        awaitTask(store.write(token, QString()));
        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>(QString()));
        QCOMPARE(entriesFor(service, token), 1);
        awaitTask(store.remove(token));
        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>());
        QCOMPARE(entriesFor(service, token), 0);
        awaitTask(store.remove(token));
    }

    // The entries are QtKeychain's: a sign-in kept by a version that used it is read
    // and replaced, never doubled, and what this store writes QtKeychain reads. The
    // service decrypts what is sent and encrypts what it answers, so a key agreed
    // differently on either side shows here as a wrong value.
    void sharesItsEntriesWithQtKeychain()
    {
        const QString service = uniqueService();
        const QString earlier = QStringLiteral("kept by an earlier version ") + QString(300, u'密');
        KeychainCredentialStore qtKeychain(service);
        SecretServiceCredentialStore store(service);

        awaitTask(qtKeychain.write(token, earlier));
        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>(earlier));
        awaitTask(store.write(token, QStringLiteral("written now")));
        QCOMPARE(entriesFor(service, token), 1);
        QCOMPARE(awaitTask(qtKeychain.read(token)), std::optional<QString>(QStringLiteral("written now")));
        awaitTask(store.remove(token));
        QCOMPARE(awaitTask(qtKeychain.read(token)), std::optional<QString>());
    }

    // The app's own store is this one, under the names of the console it was built for.
    void appUsesTheEntriesOfItsConsole()
    {
        registerPlatformServices();
        const auto *store = dynamic_cast<SecretServiceCredentialStore *>(&PlatformServices::credentialStore());
        QVERIFY(store);
        QCOMPARE(store->_service, StoreNames::forThisBuild().credentialService);
        if (BuildSettings::consoleBaseUrl() != BuildSettings::releaseConsoleUrl())
            QVERIFY(store->_service != QStringLiteral("Vantrel"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("busName");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("readError");
        QTest::addColumn<QString>("writeError");
        QTest::newRow("no Secret Service on the bus")
            << QStringLiteral("org.vantrel.test.NoSecrets") + QUuid::createUuid().toString(QUuid::Id128) << 20000
            << QStringLiteral("读取系统钥匙串失败：没有可用的系统钥匙串（本会话中没有 Secret Service）")
            << QStringLiteral("写入系统钥匙串失败：没有可用的系统钥匙串（本会话中没有 Secret Service）");
        // No D-Bus round trip to the keyring finishes within no time at all.
        QTest::newRow("no time to answer") << QStringLiteral("org.freedesktop.secrets") << 0
                                           << QStringLiteral("读取系统钥匙串超时：系统钥匙串没有响应")
                                           << QStringLiteral("写入系统钥匙串超时：系统钥匙串没有响应");
    }

    void failures()
    {
        QFETCH(QString, busName);
        QFETCH(int, timeoutMs);
        QFETCH(QString, readError);
        QFETCH(QString, writeError);
        const QString service = uniqueService();
        SecretServiceCredentialStore store(service, std::chrono::milliseconds(timeoutMs), busName);
        QCOMPARE(taskError<StoreError>(store.read(token)), readError);
        QCOMPARE(taskError<StoreError>(store.write(token, QStringLiteral("secret"))), writeError);
        // A failed store leaves the next one, with time to answer, unharmed.
        SecretServiceCredentialStore patient(service);
        QCOMPARE(awaitTask(patient.read(token)), std::optional<QString>());
    }

    // A keyring locked again after it was opened asks the user through its own
    // prompt; one refused (here there is no one to show it to) is an error, never
    // "nothing stored". Run in a keyring of its own, since it locks it.
    void lockedKeyringWhosePromptIsRefused()
    {
        if (!qEnvironmentVariableIsSet("VANTREL_TEST_PRIVATE_KEYRING"))
            QSKIP("runs only in a keyring of its own");
        const QString service = uniqueService();
        SecretServiceCredentialStore store(service);
        awaitTask(store.write(token, QStringLiteral("secret")));
        QDBusMessage lock = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
            QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
            QStringLiteral("Lock"));
        lock << QVariant::fromValue(
            QList<QDBusObjectPath> { QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default")) });
        QCOMPARE(QDBusConnection::sessionBus().call(lock).type(), QDBusMessage::ReplyMessage);
        store.setPromptTimeout(std::chrono::seconds(5));

        QCOMPARE(taskError<StoreError>(store.read(token)), QStringLiteral("读取系统钥匙串失败：系统钥匙串没有解锁"));
        QCOMPARE(taskError<StoreError>(store.write(token, QStringLiteral("other"))),
            QStringLiteral("写入系统钥匙串失败：系统钥匙串没有解锁"));
    }

    void withoutSessionBus()
    {
        if (!qEnvironmentVariableIsSet("VANTREL_TEST_NO_KEYCHAIN"))
            QSKIP("runs only without a session bus");
        SecretServiceCredentialStore store(uniqueService(), std::chrono::seconds(10));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(taskError<StoreError>(store.read(token)),
            QStringLiteral("读取系统钥匙串失败：没有可用的系统钥匙串（无 D-Bus 会话总线）"));
        QCOMPARE(taskError<StoreError>(store.write(token, QStringLiteral("secret"))),
            QStringLiteral("写入系统钥匙串失败：没有可用的系统钥匙串（无 D-Bus 会话总线）"));
        QVERIFY(clock.elapsed() < 10000);
    }

    // A peer's public value outside the group would make the agreed key one an
    // eavesdropper can guess: 1 and p-1 give a shared secret of 1 or ±1.
    void cipherRefusesDegenerateKeys_data()
    {
        QTest::addColumn<QByteArray>("peer");
        QTest::addColumn<bool>("agreed");
        QTest::newRow("zero") << QByteArray(1, '\0') << false;
        QTest::newRow("one") << QByteArray(1, '\1') << false;
        QTest::newRow("p - 1") << primeMinus(1) << false;
        QTest::newRow("p") << primeMinus(0) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("two") << QByteArray(1, '\2') << true;
        QTest::newRow("p - 2") << primeMinus(2) << true;
    }

    void cipherRefusesDegenerateKeys()
    {
        QFETCH(QByteArray, peer);
        QFETCH(bool, agreed);
        SecretTransferCipher cipher;
        QCOMPARE(cipher.agree(peer), agreed);
    }

    void cipherSealsForThePeerOnly()
    {
        SecretTransferCipher ours;
        SecretTransferCipher theirs;
        SecretTransferCipher stranger;
        QVERIFY(ours.agree(theirs.publicKey()));
        QVERIFY(theirs.agree(ours.publicKey()));
        QVERIFY(stranger.agree(ours.publicKey()));
        QCOMPARE(ours.publicKey().size(), 128);

        const QByteArray secret = QStringLiteral("令牌 token").toUtf8();
        const SecretTransferCipher::Sealed sealed = ours.seal(secret);
        QCOMPARE(sealed.iv.size(), 16);
        QVERIFY(!sealed.value.contains(secret));
        QCOMPARE(theirs.open(sealed.iv, sealed.value), std::optional<QByteArray>(secret));
        QVERIFY(ours.seal(secret).iv != sealed.iv);
        QVERIFY(stranger.open(sealed.iv, sealed.value) != std::optional<QByteArray>(secret));
        QCOMPARE(theirs.open(sealed.iv.left(8), sealed.value), std::optional<QByteArray>());
        QCOMPARE(theirs.open(sealed.iv, sealed.value.left(sealed.value.size() - 1)), std::optional<QByteArray>());
    }
};

QTEST_GUILESS_MAIN(TestSecretServiceCredentialStore)
#include "tst_secret_service_credential_store.moc"
