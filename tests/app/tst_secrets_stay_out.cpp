// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// A whole session with a recognisable token and session cookie: start-up, sign-in on
// the login screen's state, the agent started and polled (some polls answered with
// broken text that holds the token), sign-out. Neither secret may appear in anything
// the process writes to its output or in the preferences file.
#include "await_task.h"
#include "build_settings_override.h"
#include "captured_log.h"
#include "captured_output.h"
#include "console_paths.h"
#include "fake_console.h"
#include "fake_core.h"
#include "fake_stores.h"

#include "app/vantrel_app_state.h"
#include "pages/login_page_state.h"
#include "platform/platform_services.h"
#include "platform/settings_preferences_store.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestSecretsStayOut : public QObject
{
    Q_OBJECT

    FakeCore _fake;

private Q_SLOTS:
    void initTestCase()
    {
        FakeCore::useAsAgentCore();
        // Every line the application could write, debug included.
        QLoggingCategory::setFilterRules(QStringLiteral("vantrel.*=true"));
    }

    void sessionLeavesNoSecretBehind()
    {
        const QByteArray token = "TOKEN-7f3a9c41e0";
        const QByteArray cookie = "COOKIE-b62e05d8aa";
        FakePlatform platform;
        QTemporaryDir dir;
        const QString preferencesFile = dir.filePath(QStringLiteral("prefs.ini"));
        PlatformServices::setPreferencesStore(std::make_shared<SettingsPreferencesStore>(preferencesFile));
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, R"({"SITE_NAME":"站点","NOTICE":"维护"})"));
        console.script(signInPath,
            ScriptedAnswer::json(200, R"({"user":{"id":1}})", { "Set-Cookie: vsid=" + cookie + "; Path=/; HttpOnly" }));
        console.script(nodeGroupPath, ScriptedAnswer::json(200, "{\"id\":\"g\",\"token\":\"" + token + "\"}"));
        _fake.setAnswer("GetLogs", R"({"logs":["心跳成功"],"offset":1})");
        _fake.setAnswer("GetStatus", R"({"running":true,"connected":true})");

        CapturedOutput output;
        CapturedLog log;
        {
            BuildSettingsOverride::setConsoleBaseUrl(console.url());
            VantrelAppState root;
            BuildSettingsOverride::clear();
            root.componentComplete();
            QTRY_VERIFY(root.initialized());

            LoginPageState login;
            login.setApiService(root.apiService());
            login.setOnLoginSuccess([&root] { root._onLoginSuccess(); });
            login.componentComplete();
            QTRY_COMPARE(login.siteName(), QStringLiteral("站点"));
            login.setProperty("email", QStringLiteral("user@example.com"));
            login.setProperty("password", QStringLiteral("pass-word-1"));
            login.submitPassword();
            QTRY_VERIFY(root.loggedIn());
            AgentService &agent = *root.agentService();
            QTRY_COMPARE(agent.config().token, QString::fromLatin1(token));

            QVERIFY(awaitTask(agent.start()).contains("status"));
            // The service's own timers, made to tick at once instead of every second.
            for (QTimer *timer : agent.findChildren<QTimer *>())
                timer->setInterval(0);
            QTRY_VERIFY(agent.isConnected() && !agent.logs().isEmpty());
            // An agent core that echoes the token in answers the bridge cannot read.
            _fake.setAnswer("GetStatus", "{\"running\":true,\"connected\":\"" + token);
            _fake.setAnswer("GetLogs", "{\"logs\":[\"" + token + "\",");
            const int polls = _fake.callCount("GetStatus");
            QTRY_VERIFY(_fake.callCount("GetStatus") >= polls + 20);

            root.logout();
            QTRY_VERIFY(!root.loggedIn());
        }

        // The session really carried both secrets where they belong.
        QVERIFY(_fake.lastConfig().contains(token));
        QCOMPARE(
            console.requestsTo(nodeGroupPath).first().headerValues("Cookie"), QList<QByteArray> { "vsid=" + cookie });
        QVERIFY(!log.lines.isEmpty()); // the broken answers were reported

        const QByteArray written = output.bytes();
        QFile preferences(preferencesFile);
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        const QByteArray stored = preferences.readAll();
        QVERIFY(stored.contains("node_id"));
        QByteArray logged;
        for (const CapturedLog::Line &line : log.lines)
            logged += line.text.toUtf8() + '\n';
        for (const QByteArray &secret : { token, cookie }) {
            QVERIFY2(!written.contains(secret), written.constData());
            QVERIFY2(!logged.contains(secret), logged.constData());
            QVERIFY2(!stored.contains(secret), stored.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestSecretsStayOut)
#include "tst_secrets_stay_out.moc"
