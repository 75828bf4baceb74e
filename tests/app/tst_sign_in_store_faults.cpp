// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// A credential store that is locked, missing or failing on write while a sign-in
// stores what the console gave: the sign-in fails with the store's own message, no
// token is left behind, the next start is signed out, and the same sign-in works
// once the store does.
#include "await_task.h"
#include "build_settings_override.h"
#include "console_paths.h"
#include "fake_console.h"
#include "fake_core.h"
#include "fake_stores.h"

#include "app/vantrel_app_state.h"
#include "platform/store_error.h"

#include <QTest>

#include <memory>

namespace {

const QByteArray signedIn = R"({"user":{"id":1}})";
const QByteArray group = R"({"id":"g","name":"本地节点组","token":"agent-token"})";

} // namespace

class TestSignInStoreFaults : public QObject
{
    Q_OBJECT

    FakeCore _fake;

    // A root over a console of its own, started as the app starts it.
    static std::unique_ptr<VantrelAppState> startedRoot(const FakeConsole &console)
    {
        BuildSettingsOverride::setConsoleBaseUrl(console.url());
        auto root = std::make_unique<VantrelAppState>();
        BuildSettingsOverride::clear();
        root->componentComplete();
        if (!QTest::qWaitFor([&] { return root->initialized(); }))
            qWarning("the stored sign-in was not read");
        // The agent core opens once the sign-in is read; its first configuration
        // load is left to finish, not to outlive the test's store.
        else if (root->agentService())
            awaitTask(root->agentService()->readyToStart());
        return root;
    }

    // What the login screen does: the flow, then the root told of its success.
    static QString signIn(VantrelAppState &root)
    {
        try {
            awaitTask(root.apiService()->loginAndConfigure(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        } catch (const StoreError &e) {
            return QString::fromUtf8(e.what());
        }
        root._onLoginSuccess();
        return {};
    }

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }
    void init() { _fake.reset(); }

    void failingStoreLeavesUserSignedOutUntilRetry_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("failingWrite");
        QTest::newRow("locked") << QStringLiteral("写入系统钥匙串失败：钥匙串已锁定") << QString();
        QTest::newRow("missing") << QStringLiteral("写入系统钥匙串失败：没有可用的钥匙串服务") << QString();
        QTest::newRow("cookie write fails")
            << QStringLiteral("写入系统钥匙串失败：拒绝访问") << QStringLiteral("auth_cookies");
        QTest::newRow("token write fails") << QStringLiteral("写入系统钥匙串失败：拒绝访问") << QStringLiteral("token");
    }
    void failingStoreLeavesUserSignedOutUntilRetry()
    {
        QFETCH(QString, failure);
        QFETCH(QString, failingWrite);
        FakePlatform platform;
        FakeConsole console;
        console.script(signInPath, ScriptedAnswer::json(200, signedIn, { "Set-Cookie: sid=1" }));
        console.script(nodeGroupPath, ScriptedAnswer::json(200, group));
        auto root = startedRoot(console);
        QVERIFY(!root->loggedIn());

        // Locked or missing fails everything from here on; the others one key's writes.
        if (failingWrite.isEmpty())
            platform.credentials->failure = failure;
        else
            platform.credentials->writeFailures.insert(failingWrite, failure);
        QCOMPARE(signIn(*root), failure);
        QVERIFY(!root->loggedIn());
        QVERIFY(!platform.credentials->values.contains(QStringLiteral("token")));

        // The store is well again: the next start is signed out, and signing in works.
        platform.credentials->failure.clear();
        platform.credentials->writeFailures.clear();
        root.reset();
        root = startedRoot(console);
        QVERIFY(!root->loggedIn());
        QCOMPARE(signIn(*root), QString());
        QVERIFY(root->loggedIn());
        QCOMPARE(platform.credentials->values.value(QStringLiteral("token")), QStringLiteral("agent-token"));
        QCOMPARE(platform.credentials->values.value(QStringLiteral("auth_cookies")), QStringLiteral("sid=1"));
        QTRY_COMPARE(root->agentService()->config().token, QStringLiteral("agent-token"));
        root.reset();
        QVERIFY(startedRoot(console)->loggedIn());
    }
};

QTEST_GUILESS_MAIN(TestSignInStoreFaults)
#include "tst_sign_in_store_faults.moc"
