// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "secret_service_entries.h"

#include "platform/keychain_credential_store.h"
#include "platform/platform_registration.h"
#include "platform/platform_services.h"
#include "platform/store_names.h"

#include <QProcess>
#include <QTest>
#include <QUuid>

namespace {

const QString token = QStringLiteral("token");

QString provider()
{
    return qEnvironmentVariable("VANTREL_TEST_KEYRING");
}

// On Plasma QtKeychain keeps entries in KWallet's own folders, one value per
// key by construction, which the wallet's Secret Service side does not list
// under QtKeychain's attributes.
bool kwallet()
{
    return provider() == u"kwallet";
}

QString uniqueService()
{
    return QStringLiteral("Vantrel test ") + QUuid::createUuid().toString();
}

} // namespace

// The keyrings Linux users have, each started headless by its launcher in a
// session bus of its own (with_private_keyring.sh: gnome-keyring,
// with_keepassxc.sh: KeePassXC, with_kwallet.sh: KWallet 5 on a Plasma desktop),
// reached the way the app reaches them.
class TestKeyringProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (provider().isEmpty())
            QSKIP("runs only beside a keyring provider its launcher started");
    }

    void storeReadReplaceRemove()
    {
        const QString service = uniqueService();
        KeychainCredentialStore store(service);
        const QString first = QStringLiteral("sid=abc; 令牌=1");
        const QString second = QStringLiteral("sid=def=; 令牌=2");

        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>());
        awaitTask(store.write(token, first));
        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>(first));
        awaitTask(store.write(token, second));
        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>(second));
        if (!kwallet())
            QCOMPARE(secretServiceEntries(service, token), 1);
        awaitTask(store.remove(token));
        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>());
        if (!kwallet())
            QCOMPARE(secretServiceEntries(service, token), 0);
    }

    // The keyring ends and starts again between two reads (an update, a crash, a
    // new login): the second read finds what the first did, and writing goes on.
    void providerRestartBetweenReads()
    {
        if (provider() == u"keepassxc")
            QSKIP("libsecret 0.20.5 crashes the process when KeePassXC comes back (its CollectionCreated handler "
                  "reads a property it has not fetched yet); kept out until libsecret is fixed");
        KeychainCredentialStore store(uniqueService());
        awaitTask(store.write(token, QStringLiteral("before")));
        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>(QStringLiteral("before")));

        // While the app goes on with its event loop, as it would: the keyring goes
        // away before the new one comes.
        QProcess restart;
        restart.start(
            QStringLiteral("/bin/sh"), { QStringLiteral("-c"), qEnvironmentVariable("VANTREL_TEST_KEYRING_RESTART") });
        QVERIFY(QTest::qWaitFor([&] { return restart.state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(restart.exitCode(), 0);

        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>(QStringLiteral("before")));
        awaitTask(store.write(token, QStringLiteral("after")));
        QCOMPARE(awaitTask(store.read(token)), std::optional<QString>(QStringLiteral("after")));
        awaitTask(store.remove(token));
    }

    // The app's own sign-in entry, as any Secret Service client finds it: by the
    // attributes QtKeychain files it under, `user` (the key) and `server` (the
    // service name of the console the build is for).
    void secretToolReadsTheSignIn()
    {
        if (kwallet())
            QSKIP("QtKeychain keeps Plasma's entries in KWallet's own folders, which the wallet's Secret Service "
                  "side does not list under these attributes");
        registerPlatformServices();
        const QString value = QStringLiteral("agent-token-") + QUuid::createUuid().toString(QUuid::Id128);
        awaitTask(PlatformServices::credentialStore().write(token, value));

        QProcess lookup;
        lookup.start(QStringLiteral("secret-tool"),
            { QStringLiteral("lookup"), QStringLiteral("user"), token, QStringLiteral("server"),
                StoreNames::forThisBuild().credentialService });
        QVERIFY2(lookup.waitForFinished(30000), "secret-tool did not finish");
        QCOMPARE(lookup.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(lookup.readAllStandardOutput()), value);
        awaitTask(PlatformServices::credentialStore().remove(token));
    }
};

QTEST_GUILESS_MAIN(TestKeyringProviders)
#include "tst_keyring_providers.moc"
