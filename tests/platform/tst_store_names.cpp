// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/store_names.h"

#include <QRegularExpression>
#include <QTest>

namespace {
const QString release = QStringLiteral("https://console.vantrel.example");
}

// A build for the released app's console finds the sign-in where every earlier
// version left it; a build for any other console never meets it.
class TestStoreNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void releaseConsoleKeepsThePlainNames()
    {
        QCOMPARE(StoreNames::forConsole(release, release),
            (StoreNames { QStringLiteral("Vantrel"), QStringLiteral("Vantrel") }));
    }

    // Whatever the console, a name of its own, and always the same one for it.
    void otherConsolesHaveNamesOfTheirOwn_data()
    {
        QTest::addColumn<QString>("console");
        QTest::newRow("development console") << QStringLiteral("http://127.0.0.1:8787");
        QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:8788");
        QTest::newRow("staging") << QStringLiteral("https://staging.vantrel.example");
        QTest::newRow("release host with a path") << release + QStringLiteral("/base");
        QTest::newRow("release host on another port") << QStringLiteral("https://console.vantrel.example:8443");
        QTest::newRow("letters in another case") << QStringLiteral("https://Console.vantrel.example");
    }

    void otherConsolesHaveNamesOfTheirOwn()
    {
        QFETCH(QString, console);
        const StoreNames names = StoreNames::forConsole(console, release);
        QVERIFY2(names.credentialService != QStringLiteral("Vantrel"), qPrintable(names.credentialService));
        QVERIFY2(names.preferencesApplication != QStringLiteral("Vantrel"), qPrintable(names.preferencesApplication));
        // A file name on every platform and a readable keychain attribute.
        static const QRegularExpression form(QStringLiteral("^Vantrel-[0-9a-f]{12}$"));
        QVERIFY2(form.match(names.credentialService).hasMatch(), qPrintable(names.credentialService));
        QVERIFY2(form.match(names.preferencesApplication).hasMatch(), qPrintable(names.preferencesApplication));
        QCOMPARE(StoreNames::forConsole(console, release), names);
        // The same console is the release one of a build configured so.
        QCOMPARE(StoreNames::forConsole(console, console).credentialService, QStringLiteral("Vantrel"));
    }

    void twoConsolesNeverShareNames()
    {
        const StoreNames development = StoreNames::forConsole(QStringLiteral("http://127.0.0.1:8787"), release);
        const StoreNames otherPort = StoreNames::forConsole(QStringLiteral("http://127.0.0.1:8788"), release);
        QVERIFY(development.credentialService != otherPort.credentialService);
        QVERIFY(development.preferencesApplication != otherPort.preferencesApplication);
    }
};

QTEST_GUILESS_MAIN(TestStoreNames)
#include "tst_store_names.moc"
