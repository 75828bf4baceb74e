// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "api_service_probe.h"
#include "await_task.h"
#include "fake_stores.h"

#include "console/api_service.h"
#include "platform/platform_services.h"
#include "platform/settings_preferences_store.h"
#include "platform/store_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks how ApiService keeps its sign-in state: cookies held in memory and backed by the
// credential store, and a token that alone decides hasAuth(). Except where a missing service is
// the point, a test builds a FakePlatform, seeds the maps of its stores, then creates the
// ApiService and runs its coroutines to the end with awaitTask(), or with taskError() where a
// StoreError is expected. Results are read from the same maps and, for the cookies in memory,
// through ApiServiceProbe. A secret found only in the preferences store moves to the credential
// store.
class TestApiServiceState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initLoadsStoredCookies()
    {
        FakePlatform platform;
        // The piece "c" has no equals sign and is dropped, while "b=2=3" keeps its second equals
        // as part of the value.
        platform.credentials->values.insert("auth_cookies", "a=1; b=2=3; c");
        ApiService api(QStringLiteral("http://127.0.0.1:1"));
        awaitTask(api.init());
        QCOMPARE(ApiServiceProbe::cookieHeader(api), QStringLiteral("a=1; b=2=3"));
        QCOMPARE(api.baseUrl(), QStringLiteral("http://127.0.0.1:1"));
    }

    void initWithNothingStoredLeavesCookiesEmpty()
    {
        FakePlatform platform;
        ApiService api;
        awaitTask(api.init());
        QVERIFY(ApiServiceProbe::cookies(api).isEmpty());
        QCOMPARE(api.baseUrl(), ApiService::getServerUrl());
    }

    void hasAuth_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no token") << false << QString() << false;
        QTest::newRow("empty token") << true << QString() << false;
        QTest::newRow("token") << true << QStringLiteral("t0k") << true;
        // The token is not trimmed before the check, so one space is enough to count as signed in.
        QTest::newRow("single space counts") << true << QStringLiteral(" ") << true;
    }
    void hasAuth()
    {
        QFETCH(bool, stored);
        QFETCH(QString, token);
        QFETCH(bool, expected);
        FakePlatform platform;
        if (stored)
            platform.credentials->values.insert("token", token);
        // Cookies are present in every row, so the rows expecting false also show that cookies
        // without a token are no sign-in.
        platform.credentials->values.insert("auth_cookies", "sid=1");
        ApiService api;
        QCOMPARE(awaitTask(api.hasAuth()), expected);
    }

    void clearAuthForgetsCookiesAndTokenButKeepsNodeId()
    {
        FakePlatform platform;
        platform.credentials->values.insert("auth_cookies", "sid=1");
        platform.credentials->values.insert("token", "t");
        platform.preferences->values.insert("node_id", "11111111-2222-4333-8444-555555555555");
        // A copy left here would be picked up by the next hasAuth() and moved back into the
        // credential store, undoing the sign-out.
        platform.preferences->values.insert("token", "stale");
        ApiService api;
        awaitTask(api.init());
        awaitTask(api.clearAuth());
        QCOMPARE(ApiServiceProbe::cookieHeader(api), QString());
        QVERIFY(platform.credentials->values.isEmpty());
        QVERIFY(!platform.preferences->values.contains("token"));
        QCOMPARE(platform.preferences->values.value("node_id"), QStringLiteral("11111111-2222-4333-8444-555555555555"));
        QVERIFY(!awaitTask(api.hasAuth()));
    }

    // The cookie map first, then the stored cookies, then the token: a sign-out
    // that fails halfway leaves a token (still signed in, retry possible) rather
    // than cookies without the token that vouches for them.
    void clearAuthRemovesCookiesBeforeToken()
    {
        FakePlatform platform;
        platform.credentials->values.insert("auth_cookies", "sid=1");
        platform.credentials->values.insert("token", "t");
        ApiService api;
        awaitTask(api.init());
        // From here a removal stays pending until release(), which lets the test look at the state
        // halfway through the sign-out.
        platform.credentials->hold();

        // A QCoro task starts running at the call, so clearAuth() has already got as far as its
        // first held removal when the next line runs.
        QCoro::Task<> clearing = api.clearAuth();
        QVERIFY(ApiServiceProbe::cookies(api).isEmpty());
        QCOMPARE(platform.credentials->removals, QStringList { QStringLiteral("auth_cookies") });
        // The removal of the cookies has been asked for but not carried out, so both stored values
        // are still there.
        QCOMPARE(platform.credentials->values.size(), 2);

        // Set while the removal is pending, so it is the cookie step that fails once released, and
        // the token step is never reached.
        platform.credentials->failure = QStringLiteral("钥匙串已锁定");
        platform.credentials->release();
        QCOMPARE(taskError<StoreError>(std::move(clearing)), QStringLiteral("钥匙串已锁定"));
        QCOMPARE(platform.credentials->removals, QStringList { QStringLiteral("auth_cookies") });
        QVERIFY(platform.credentials->values.contains("token"));

        platform.credentials->failure.clear();
        awaitTask(api.clearAuth());
        // One failed attempt plus the two removals of the retry, which starts again from the
        // cookies. The extra parentheses keep the commas of the list from splitting the macro's
        // arguments.
        QCOMPARE(platform.credentials->removals,
            (QStringList { QStringLiteral("auth_cookies"), QStringLiteral("auth_cookies"), QStringLiteral("token") }));
        QVERIFY(platform.credentials->values.isEmpty());
    }

    void saveCookiesStoresHeaderEvenWhenEmpty()
    {
        FakePlatform platform;
        ApiService api;
        awaitTask(ApiServiceProbe::saveCookies(api));
        // Looking up a missing key would also give an empty string, so only contains() shows that
        // an entry was written.
        QVERIFY(platform.credentials->values.contains("auth_cookies"));
        QCOMPARE(platform.credentials->values.value("auth_cookies"), QString());
    }

    void valueOnlyInPreferencesMovesToCredentialStore_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("cookies") << QStringLiteral("auth_cookies");
        QTest::newRow("token") << QStringLiteral("token");
    }
    // init() reads the cookies and hasAuth() the token, so both are called for either key. Only
    // the token row may end up signed in.
    void valueOnlyInPreferencesMovesToCredentialStore()
    {
        QFETCH(QString, key);
        FakePlatform platform;
        platform.preferences->values.insert(key, "sid=legacy");
        ApiService api;
        awaitTask(api.init());
        QCOMPARE(awaitTask(api.hasAuth()), key == QStringLiteral("token"));
        QCOMPARE(platform.credentials->values.value(key), QStringLiteral("sid=legacy"));
        if (key == QStringLiteral("auth_cookies"))
            QCOMPARE(ApiServiceProbe::cookieHeader(api), QStringLiteral("sid=legacy"));
        // The move has to delete the old copy, or the secret would remain in the preferences.
        QVERIFY(!platform.preferences->values.contains(key));
    }

    void credentialStoreWinsOverPreferences()
    {
        FakePlatform platform;
        platform.credentials->values.insert("auth_cookies", "new=1");
        platform.preferences->values.insert("auth_cookies", "old=1");
        ApiService api;
        awaitTask(api.init());
        // The stored sets are not merged: the result is "new=1" and not "new=1; old=1".
        QCOMPARE(ApiServiceProbe::cookieHeader(api), QStringLiteral("new=1"));
    }

    void storeFailureReachesCaller()
    {
        FakePlatform platform;
        platform.credentials->failure = QStringLiteral("钥匙串已锁定");
        ApiService api;
        QCOMPARE(taskError<StoreError>(api.init()), QStringLiteral("钥匙串已锁定"));
        QCOMPARE(taskError<StoreError>(api.hasAuth()), QStringLiteral("钥匙串已锁定"));
        QCOMPARE(taskError<StoreError>(api.clearAuth()), QStringLiteral("钥匙串已锁定"));
    }

    void missingPlatformServiceIsAnError()
    {
        // The services are shared by the whole process, so the store is cleared here explicitly,
        // whatever an earlier test left in place.
        PlatformServices::setCredentialStore(nullptr);
        ApiService api;
        QVERIFY(!taskError<StoreError>(api.hasAuth()).isEmpty());
    }

    void preferencesFileNeverHoldsCredentials()
    {
        QTemporaryDir dir;
        const QString iniFile = dir.filePath(QStringLiteral("prefs.ini"));
        FakePlatform platform;
        auto preferences = std::make_shared<SettingsPreferencesStore>(iniFile);
        // Replaces the fake preferences with a store backed by a real file, and so must come after
        // FakePlatform is built. Credentials still go to the fake store.
        PlatformServices::setPreferencesStore(preferences);
        preferences->setValue(QStringLiteral("node_id"), QStringLiteral("node-1"));
        preferences->setValue(QStringLiteral("token"), QStringLiteral("legacy-secret-token"));

        ApiService api;
        awaitTask(api.init());
        QVERIFY(awaitTask(api.hasAuth())); // moves the legacy token out
        platform.credentials->values.insert("token", "fresh-secret-token");
        // Even an empty cookie header is stored under its key, so a write to the wrong store would
        // show up as "auth_cookies" in the file.
        awaitTask(ApiServiceProbe::saveCookies(api));

        QFile file(iniFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        // Shows that the file was really written. Without this, the checks for absence below would
        // pass on an empty file.
        QVERIFY(contents.contains("node-1"));
        // This tail is common to the legacy and the fresh token, so one search covers both.
        QVERIFY(!contents.contains("secret-token"));
        QVERIFY(!contents.contains("auth_cookies"));
        QVERIFY(!contents.contains("token="));
    }
};

// Runs the tests under a QCoreApplication, which gives the coroutines an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestApiServiceState)
#include "tst_api_service_state.moc"
