// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "dev_console_process.h"
#include "fake_stores.h"

#include "console/api_exception.h"
#include "console/api_service.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every slot starts its own console process, so the same address can be registered anew in each of
// them.
const QString email = QStringLiteral("lilei@example.com");
const QString password = QStringLiteral("correct horse");

QString signUp(ApiService &api)
{
    return awaitTask(api.registerAndConfigure(email, password, QStringLiteral("李雷")));
}

QString signIn(ApiService &api)
{
    return awaitTask(api.loginAndConfigure(email, password));
}

QString signInWithCode(ApiService &api, DevConsoleProcess &console)
{
    // The code has to be requested first, because codeFor looks up what the console issued for
    // this address.
    awaitTask(api.sendEmailOtp(email));
    return awaitTask(api.otpLoginAndConfigure(email, console.codeFor(email)));
}

} // namespace

// The three sign-in flows against the real development console.
class TestApiServiceFlows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFlowStoresTheSameNodeToken()
    {
        // Locals are destroyed in reverse order, so the client goes first, then the console, and
        // the fake stores last.
        FakePlatform platform;
        DevConsoleProcess console;
        ApiService api(console.url());

        const QString token = signUp(api);
        QVERIFY(!token.isEmpty());
        QCOMPARE(platform.credentials->values.value("token"), token);
        QVERIFY(platform.credentials->values.value("auth_cookies").contains(u'='));
        QVERIFY(awaitTask(api.hasAuth()));

        // A fresh client, as after a sign-out: its own session, the same group.
        awaitTask(api.clearAuth());
        // Getting the sign-up token back shows that signing in finds the account's existing group
        // instead of creating another.
        QCOMPARE(signIn(api), token);
        // clearAuth has emptied the stored token, so the value compared here was written by this
        // sign-in.
        QCOMPARE(platform.credentials->values.value("token"), token);

        awaitTask(api.clearAuth());
        QCOMPARE(signInWithCode(api, console), token);
        QCOMPARE(platform.credentials->values.value("token"), token);
    }

    void codeSignInCreatesAnAccount()
    {
        FakePlatform platform;
        DevConsoleProcess console;
        ApiService api(console.url());

        awaitTask(api.sendEmailOtp(email));
        // Kept in a variable because the second attempt below must send this same, already spent
        // code.
        const QString code = console.codeFor(email);
        const QString token = awaitTask(api.otpLoginAndConfigure(email, code));
        QVERIFY(!token.isEmpty());
        QCOMPARE(platform.credentials->values.value("token"), token);

        awaitTask(api.clearAuth());
        QCOMPARE(
            taskError<ApiException>(api.otpLoginAndConfigure(email, code)), QStringLiteral("验证码已使用，请重新获取"));
        QVERIFY(!platform.credentials->values.contains("token"));
    }

    void wrongPasswordIsRefusedWithTheConsolesMessage()
    {
        FakePlatform platform;
        DevConsoleProcess console;
        ApiService api(console.url());
        signUp(api);
        // Signing up stored a token; without clearing it, the last check would fail even though
        // the refused sign-in stored nothing.
        awaitTask(api.clearAuth());

        QCOMPARE(taskError<ApiException>(api.loginAndConfigure(email, QStringLiteral("wrong password"))),
            QStringLiteral("邮箱或密码错误"));
        QVERIFY(!platform.credentials->values.contains("token"));
    }

    void registrationClosedBySite()
    {
        QTemporaryDir dir;
        QFile site(dir.filePath(QStringLiteral("site.json")));
        QVERIFY(site.open(QIODevice::WriteOnly));
        site.write(R"({"SITE_NAME":"封闭站点","ALLOW_REGISTER":false})");
        // Closing flushes QFile's buffer, so the console process finds the complete JSON when it
        // starts.
        site.close();
        FakePlatform platform;
        DevConsoleProcess console({ QStringLiteral("--site"), site.fileName() });
        ApiService api(console.url());

        // The fallback is true, so an answer without the key fails here instead of passing as
        // closed.
        QCOMPARE(awaitTask(api.getSiteConfig()).value("ALLOW_REGISTER", true), false);
        QCOMPARE(taskError<ApiException>(api.registerAndConfigure(email, password, QStringLiteral("李雷"))),
            QStringLiteral("本站暂未开放注册"));
        // No sign-in has succeeded in this slot, so the whole store must be empty, cookies
        // included, not just the token.
        QVERIFY(platform.credentials->values.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestApiServiceFlows)
#include "tst_api_service_flows.moc"
