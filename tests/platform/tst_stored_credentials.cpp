// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "fake_stores.h"

#include "platform/store_error.h"
#include "platform/stored_credentials.h"

#include <QTest>

// A secret found in the preferences store is moved to the credential store; a
// move that stopped halfway is finished by a later read.
class TestStoredCredentials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyLeftByAFailedMoveIsRemovedLater_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("token") << QStringLiteral("token");
        QTest::newRow("cookies") << QStringLiteral("auth_cookies");
    }
    void copyLeftByAFailedMoveIsRemovedLater()
    {
        QFETCH(QString, key);
        FakePlatform platform;
        platform.preferences->values.insert(key, QStringLiteral("legacy-secret"));
        platform.preferences->removeFailure = QStringLiteral("无法保存偏好设置");

        QCOMPARE(taskError<StoreError>(StoredCredentials::read(key)), QStringLiteral("无法保存偏好设置"));
        QCOMPARE(platform.credentials->values.value(key), QStringLiteral("legacy-secret"));
        QVERIFY(platform.preferences->values.contains(key));

        platform.preferences->removeFailure.clear();
        QCOMPARE(awaitTask(StoredCredentials::read(key)), std::optional<QString>(QStringLiteral("legacy-secret")));
        QVERIFY(!platform.preferences->values.contains(key));
        QCOMPARE(platform.credentials->values.value(key), QStringLiteral("legacy-secret"));
    }

    // The credential store's value wins; an older clear-text one goes all the same.
    void staleClearTextCopyIsRemoved()
    {
        FakePlatform platform;
        platform.credentials->values.insert("token", "current");
        platform.preferences->values.insert("token", "stale");
        platform.preferences->values.insert("node_id", "node-1");
        QCOMPARE(awaitTask(StoredCredentials::read(QStringLiteral("token"))),
            std::optional<QString>(QStringLiteral("current")));
        QVERIFY(!platform.preferences->values.contains("token"));
        QCOMPARE(platform.preferences->values.value("node_id"), QStringLiteral("node-1"));
        QCOMPARE(platform.credentials->values.value("token"), QStringLiteral("current"));
    }
};

QTEST_GUILESS_MAIN(TestStoredCredentials)
#include "tst_stored_credentials.moc"
