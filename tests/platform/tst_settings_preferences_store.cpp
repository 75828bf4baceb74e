// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/settings_preferences_store.h"
#include "platform/store_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Writes settings through SettingsPreferencesStore and reads them back through separate instances,
// so that a pass depends on what was stored and not on one object's memory. A store is opened
// either on an explicit file or by StoreNames, which leads to a file under the user's config
// folder. An absent key reads as an empty optional, and a write that cannot reach its file has to
// throw StoreError.
class TestSettingsPreferencesStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesSurviveANewInstance()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        {
            SettingsPreferencesStore store(file);
            QCOMPARE(store.value(QStringLiteral("node_id")), std::optional<QString>());
            store.setValue(QStringLiteral("node_id"), QStringLiteral("节点-1"));
            // A key stored with an empty string has to come back as present but empty, distinct
            // from the empty optional of a missing key.
            store.setValue(QStringLiteral("empty"), QString());
        }
        SettingsPreferencesStore reopened(file);
        QCOMPARE(reopened.value(QStringLiteral("node_id")), std::optional<QString>(QStringLiteral("节点-1")));
        QCOMPARE(reopened.value(QStringLiteral("empty")), std::optional<QString>(QString()));
        reopened.remove(QStringLiteral("node_id"));
        // A third instance looks for the key while `reopened` is still alive, so the removal
        // cannot depend on its destructor.
        QCOMPARE(SettingsPreferencesStore(file).value(QStringLiteral("node_id")), std::optional<QString>());
    }

    // The released app's store stays where every earlier version kept it; a build
    // for another console keeps a store of its own beside it.
    void nativeStoreLivesInTheUsersConfigFolder()
    {
        // A temporary config home, set before the first native QSettings of the process.
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        const QString release = QStringLiteral("https://console.vantrel.example");
        const StoreNames releaseNames = StoreNames::forConsole(release, release);
        SettingsPreferencesStore store(releaseNames);
        store.setValue(QStringLiteral("node_id"), QStringLiteral("n-1"));
        QCOMPARE(SettingsPreferencesStore(releaseNames).value(QStringLiteral("node_id")),
            std::optional<QString>(QStringLiteral("n-1")));
        // Looks at the raw file, since reading back through another store would pass wherever the
        // file was.
        QFile file(home.filePath(QStringLiteral("Vantrel/Vantrel.conf")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY(file.readAll().contains("n-1"));

        const StoreNames development = StoreNames::forConsole(QStringLiteral("http://127.0.0.1:8787"), release);
        SettingsPreferencesStore other(development);
        QCOMPARE(other.value(QStringLiteral("node_id")), std::optional<QString>());
        other.setValue(QStringLiteral("node_id"), QStringLiteral("n-2"));
        // Removing the key here must leave the release store's value of the same key alone; n-1 is
        // read again below.
        other.remove(QStringLiteral("node_id"));
        QCOMPARE(SettingsPreferencesStore(releaseNames).value(QStringLiteral("node_id")),
            std::optional<QString>(QStringLiteral("n-1")));
        QVERIFY(
            QFile::exists(home.filePath(QStringLiteral("Vantrel/%1.conf").arg(development.preferencesApplication))));
    }

    void unwritableFileIsAnError()
    {
        QTemporaryDir dir;
        // A folder that is a file: no user, not even root, can create the store in it.
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsPreferencesStore store(dir.filePath(QStringLiteral("not-a-folder/prefs.ini")));
        // Constructing the store stays outside the macro: only the write is expected to throw.
        QVERIFY_THROWS_EXCEPTION(StoreError, store.setValue(QStringLiteral("node_id"), QStringLiteral("x")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsPreferencesStore)
#include "tst_settings_preferences_store.moc"
