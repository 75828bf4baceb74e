// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "fake_stores.h"

#include "app/desktop_options.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

// Checks how three yes/no desktop options are read from text in the preferences store, written
// back as "true" or "false", and announced by signals. Data rows name the property and its key, so
// one test body serves all three options through Qt's property system. Each test creates its
// FakePlatform before any DesktopOptions, fills or breaks the fake store, and then looks at the
// values, the write count and the signals. Two instances over one store stand for separate parts
// of the app that must agree.
class TestDesktopOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsStoredValueOrDefault_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("expected");

        // The fallback is what a missing or unusable value must read as; it differs between
        // options, so the rows below derive their input from it.
        const struct {
            const char *property;
            const char *key;
            bool fallback;
        } options[] = {
            { "keepRunningInTray", "desktop/keepRunningInTray", true },
            { "connectionNotifications", "desktop/connectionNotifications", true },
            { "trayHintShown", "desktop/trayHintShown", false },
        };
        for (const auto &option : options) {
            const auto row = [&](const char *name, std::optional<QString> stored, bool expected) {
                QTest::addRow("%s %s", option.property, name)
                    << QByteArray(option.property) << QString::fromLatin1(option.key) << stored << expected;
            };
            // nullopt leaves the key out of the store, unlike the "empty" row, which stores the
            // key with an empty text.
            row("missing", std::nullopt, option.fallback);
            row("true", QStringLiteral("true"), true);
            row("false", QStringLiteral("false"), false);
            row("empty", QString(), option.fallback);
            // The text means the opposite of the fallback. With a fallback of true, "FALSE" is
            // stored and true expected, so a reader that ignored case would fail the row. The
            // number row works alike with "0" and "1".
            row("other case", option.fallback ? QStringLiteral("FALSE") : QStringLiteral("TRUE"), option.fallback);
            row("a number", option.fallback ? QStringLiteral("0") : QStringLiteral("1"), option.fallback);
        }
    }
    void readsStoredValueOrDefault()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, expected);
        FakePlatform platform;
        if (stored)
            platform.preferences->values.insert(key, *stored);
        DesktopOptions options;
        QCOMPARE(options.property(property.constData()).toBool(), expected);
    }

    void unreadableStoreReadsDefaults()
    {
        FakePlatform platform;
        platform.preferences->values.insert(QStringLiteral("desktop/keepRunningInTray"), QStringLiteral("false"));
        // The stored "false" differs from the default of true, so the first check below shows that
        // a failing store is not believed.
        platform.preferences->failure = QStringLiteral("无法读取");
        DesktopOptions options;
        QVERIFY(options.keepRunningInTray());
        QVERIFY(options.connectionNotifications());
        QVERIFY(!options.trayHintShown());
    }

    void changeIsStoredAndAnnouncedByEveryInstance_data()
    {
        // Each new value is the opposite of the option's default; with an empty store, setting the
        // default would be no change.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("value");
        QTest::newRow("keep running off") << QByteArray("keepRunningInTray") << "desktop/keepRunningInTray" << false;
        QTest::newRow("notifications off")
            << QByteArray("connectionNotifications") << "desktop/connectionNotifications" << false;
        QTest::newRow("hint shown") << QByteArray("trayHintShown") << "desktop/trayHintShown" << true;
    }
    void changeIsStoredAndAnnouncedByEveryInstance()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(bool, value);
        FakePlatform platform;
        DesktopOptions settings;
        DesktopOptions tray;
        // The leading "2" is the mark Qt's SIGNAL() macro puts before a signature, which
        // QSignalSpy expects in its text form, for example "2trayHintShownChanged()".
        const QByteArray notifier = QByteArray("2") + property + "Changed()";
        QSignalSpy settingsSpy(&settings, notifier.constData());
        QSignalSpy traySpy(&tray, notifier.constData());

        // setProperty() returns true only for a declared property, so a misspelt name fails here.
        QVERIFY(settings.setProperty(property.constData(), value));
        QCOMPARE(platform.preferences->values.value(key), value ? QStringLiteral("true") : QStringLiteral("false"));
        QCOMPARE(settings.property(property.constData()).toBool(), value);
        QCOMPARE(tray.property(property.constData()).toBool(), value);
        // The instance that made the change announces it once, not a second time when the news
        // comes round to all instances.
        QCOMPARE(settingsSpy.count(), 1);
        QCOMPARE(traySpy.count(), 1);

        // The same value again is neither written nor announced.
        const int writes = platform.preferences->writes;
        // Set through the other instance, which has to know the value it did not write itself.
        QVERIFY(tray.setProperty(property.constData(), value));
        QCOMPARE(platform.preferences->writes, writes);
        QCOMPARE(settingsSpy.count(), 1);
    }

    void failedWriteKeepsTheStoredValue()
    {
        FakePlatform platform;
        platform.preferences->values.insert(QStringLiteral("desktop/connectionNotifications"), QStringLiteral("true"));
        DesktopOptions options;
        QSignalSpy changed(&options, &DesktopOptions::connectionNotificationsChanged);
        QSignalSpy failed(&options, &DesktopOptions::writeFailed);
        // Set after construction, so only the write below meets the failure.
        platform.preferences->failure = QStringLiteral("无法保存偏好设置：/只读/Vantrel.conf");

        // Must come before the call that warns. It also demands the warning: if none matches, the
        // test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot store")));
        options.setConnectionNotifications(false);

        // Cleared before reading back, since a failing store reads as the default, which is true
        // here as well and would prove nothing about the stored value.
        platform.preferences->failure.clear();
        QVERIFY(options.connectionNotifications());
        QCOMPARE(platform.preferences->values.value(QStringLiteral("desktop/connectionNotifications")),
            QStringLiteral("true"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(failed.count(), 1);
        // The signal's first argument carries the store's own message unchanged.
        QCOMPARE(failed.first().first().toString(), QStringLiteral("无法保存偏好设置：/只读/Vantrel.conf"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopOptions)
#include "tst_desktop_options.moc"
