// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "fake_stores.h"

#include "app/vantrel_app_state.h"

#include <QSignalSpy>
#include <QTest>

class TestVantrelAppState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settlesByStoredToken_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("token only") << QVariantMap { { "token", "t" } } << true;
        QTest::newRow("token and cookies") << QVariantMap { { "token", "t" }, { "auth_cookies", "sid=1" } } << true;
        QTest::newRow("cookies without token") << QVariantMap { { "auth_cookies", "sid=1" } } << false;
        QTest::newRow("empty token") << QVariantMap { { "token", "" } } << false;
        QTest::newRow("nothing") << QVariantMap {} << false;
    }
    void settlesByStoredToken()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, loggedIn);
        FakePlatform platform;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            platform.credentials->values.insert(it.key(), it.value().toString());

        VantrelAppState state;
        QSignalSpy changed(&state, &VantrelAppState::stateChanged);
        QVERIFY(!state.initialized());
        awaitTask(state._init());
        QVERIFY(state.initialized());
        QCOMPARE(state.loggedIn(), loggedIn);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.apiService()->_cookieHeader(), stored.value("auth_cookies").toString());
    }

    void unreadableStoreShowsErrorAndRetryRecovers()
    {
        FakePlatform platform;
        platform.credentials->values.insert("token", "t");
        platform.credentials->failure = QStringLiteral("无法连接到钥匙串");

        VantrelAppState state;
        state.componentComplete();
        QTRY_COMPARE(state.startupError(), QStringLiteral("无法连接到钥匙串"));
        QVERIFY(!state.initialized());

        platform.credentials->failure.clear();
        state.retry();
        QCOMPARE(state.startupError(), QString());
        QTRY_VERIFY(state.initialized());
        QVERIFY(state.loggedIn());
        QCOMPARE(state.startupError(), QString());
    }

    // Closing the window while the stored sign-in is still being read takes the
    // root and its console client away; the read, once answered, touches neither.
    void closedDuringStartupReadTouchesNothing()
    {
        FakePlatform platform;
        platform.credentials->values.insert("auth_cookies", "sid=1; csrf=2");
        platform.credentials->values.insert("token", "t");
        platform.credentials->hold();

        auto *state = new VantrelAppState;
        state->componentComplete();
        QCOMPARE(platform.credentials->reads, 1);
        delete state;

        platform.credentials->release();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(platform.credentials->reads, 1);
    }

    void retryIsIgnoredOnceSettled()
    {
        FakePlatform platform;
        VantrelAppState state;
        awaitTask(state._init());
        const int readsBefore = platform.credentials->reads;
        state.retry();
        QTest::qWait(0);
        QCOMPARE(platform.credentials->reads, readsBefore);
    }
};

QTEST_GUILESS_MAIN(TestVantrelAppState)
#include "tst_vantrel_app_state.moc"
