// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "build_settings_override.h"
#include "dev_console_process.h"
#include "user_input.h"

#include "agent/agent_core_ffi.h"
#include "agent/agent_service.h"
#include "app/entry_point.h"
#include "app/vantrel_app_state.h"
#include "platform/credential_store.h"
#include "platform/platform_registration.h"
#include "platform/platform_services.h"
#include "platform/store_names.h"
#include "platform/stored_keys.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {
// Waits on real work of other processes on a machine that may be busy: the
// console's slow password hash, the agent's heartbeat every 5 s and its retries.
constexpr int signInMs = 30000;
constexpr int connectionMs = 30000;
const QString email = QStringLiteral("li.lei@example.com");
const QString password = QStringLiteral("correct horse battery staple");
}

// The whole app as a user gets it, headless: the real root and screens loaded as
// the launcher loads them, the development console on loopback, the reference
// agent core, the keychain of the test session's private Secret Service, and the
// preferences file in a folder of this test. The steps build on one another, in
// the order a user takes them.
class TestAppEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir _configHome;
    QTemporaryDir _downloads;
    // Its own keychain entry name, so that a launcher started by another test in
    // the same session never finds this test's sign-in.
    const QString _keychainService = QStringLiteral("Vantrel end to end ") + QUuid::createUuid().toString();
    std::unique_ptr<DevConsoleProcess> _console;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    bool _stepFailed = false;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(_engine->rootObjects().value(0)); }
    bool shows(const char *name) const
    {
        const QQuickItem *item = UserInput::findItem(window(), QString::fromLatin1(name));
        return item && item->isVisible();
    }
    QString textOf(const char *name) const
    {
        const QQuickItem *item = UserInput::findItem(window(), QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }
    VantrelAppState *appState() const
    {
        const QQuickItem *root = UserInput::findItem(window(), QStringLiteral("vantrelApp"));
        return root ? qobject_cast<VantrelAppState *>(root->property("state").value<QObject *>()) : nullptr;
    }
    // The file of this build's console, as the app names it.
    QString preferencesFile() const
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantrel"),
            StoreNames::forThisBuild().preferencesApplication)
            .fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_configHome.isValid() && _downloads.isValid());
        // Before the first QSettings of the process, which fixes where it writes.
        qputenv("XDG_CONFIG_HOME", _configHome.path().toLocal8Bit());
        QVERIFY2(preferencesFile().startsWith(_configHome.path()), qPrintable(preferencesFile()));

        // The published version is the running one, so the home screen's update
        // check runs against the console and offers nothing.
        QFile version(_downloads.filePath(QStringLiteral("VERSION")));
        QVERIFY(version.open(QIODevice::WriteOnly));
        version.write(AgentCoreFFI::instance().getVersion().toUtf8());
        version.close();
        _console
            = std::make_unique<DevConsoleProcess>(QStringList { QStringLiteral("--downloads"), _downloads.path() });
        BuildSettingsOverride::setConsoleBaseUrl(_console->url());
        BuildSettingsOverride::setDownloadBaseUrl(_console->url() + QStringLiteral("/download"));

        registerPlatformServices();
        PlatformServices::setCredentialStore(systemCredentialStore(_keychainService));
        _engine = std::make_unique<QQmlApplicationEngine>();
        QVERIFY(Vantrel::start(*_engine));
        QVERIFY(window());
    }

    void cleanupTestCase()
    {
        _engine.reset();
        for (const QLatin1StringView key : { StoredKeys::token, StoredKeys::authCookies })
            awaitTask(PlatformServices::credentialStore().remove(key));
        BuildSettingsOverride::clear();
    }

    // Each step starts where the one before left the app; after a failure the
    // rest would only wait out their time limits.
    void init()
    {
        if (_stepFailed)
            QSKIP("an earlier step failed");
    }
    void cleanup() { _stepFailed = _stepFailed || QTest::currentTestFailed(); }

    void signUpReachesHome()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shows("signedOutView"), signInMs);
        QTRY_VERIFY(shows("registerLink"));
        CLICK_ITEM(window(), "registerLink");
        QTRY_COMPARE(textOf("passwordSubmitButton"), QStringLiteral("注册"));
        TYPE_INTO(window(), "nameField", QStringLiteral("李雷"));
        TYPE_INTO(window(), "emailField", email);
        TYPE_INTO(window(), "passwordField", password);
        CLICK_ITEM(window(), "passwordSubmitButton");
        QTRY_VERIFY_WITH_TIMEOUT(shows("homePage"), signInMs);
        QCOMPARE(textOf("statusText"), QStringLiteral("未连接"));
    }

    void startConnects()
    {
        // The token of the sign-in reaches the agent's configuration in the background.
        QTRY_VERIFY_WITH_TIMEOUT(!appState()->agentService()->config().token.isEmpty(), signInMs);
        QTRY_COMPARE(textOf("toggleButton"), QStringLiteral("启动"));
        CLICK_ITEM(window(), "toggleButton");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("statusText"), QStringLiteral("已连接"), connectionMs);
        QCOMPARE(textOf("toggleButton"), QStringLiteral("停止"));
    }

    void consoleOutageAndReturn()
    {
        _console->stop();
        QTRY_COMPARE_WITH_TIMEOUT(textOf("statusText"), QStringLiteral("连接中..."), connectionMs);
        try {
            _console->restart();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QTRY_COMPARE_WITH_TIMEOUT(textOf("statusText"), QStringLiteral("已连接"), connectionMs);
    }

    void stopAndSignOut()
    {
        CLICK_ITEM(window(), "toggleButton");
        QTRY_COMPARE(textOf("statusText"), QStringLiteral("未连接"));
        QVERIFY(!appState()->agentService()->isRunning());
        CLICK_ITEM(window(), "logoutButton");
        QTRY_VERIFY_WITH_TIMEOUT(shows("signedOutView"), signInMs);
        QVERIFY(!shows("homePage"));
        QVERIFY(!awaitTask(PlatformServices::credentialStore().read(StoredKeys::token)));
    }

    void signInWithOneTimeCode()
    {
        QTRY_VERIFY(shows("tab_otp"));
        CLICK_ITEM(window(), "tab_otp");
        TYPE_INTO(window(), "emailField", email);
        CLICK_ITEM(window(), "sendOtpButton");
        // The countdown starts once the console took the request and printed the code.
        QTRY_VERIFY_WITH_TIMEOUT(textOf("sendOtpButton").endsWith(u's'), signInMs);
        QString code;
        try {
            code = _console->codeFor(email);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        TYPE_INTO(window(), "otpField", code);
        CLICK_ITEM(window(), "otpSubmitButton");
        QTRY_VERIFY_WITH_TIMEOUT(shows("homePage"), signInMs);
    }

    void secretsInKeychainOnly()
    {
        // Read back by a store of its own: the token is in the keyring, not only in
        // the memory of the one the app uses, and it is the one the agent was given.
        const std::shared_ptr<CredentialStore> keychain = systemCredentialStore(_keychainService);
        const std::optional<QString> token = awaitTask(keychain->read(StoredKeys::token));
        QVERIFY(token && !token->isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(appState()->agentService()->config().token, *token, signInMs);
        const std::optional<QString> cookies = awaitTask(keychain->read(StoredKeys::authCookies));
        QVERIFY(cookies && cookies->contains(u'='));
        const QString cookieValue = cookies->section(u'=', 1).section(u';', 0, 0);
        QVERIFY(!cookieValue.isEmpty());

        QFile file(preferencesFile());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray stored = file.readAll();
        // The file is this installation's: it holds the node identifier.
        QVERIFY2(stored.contains(StoredKeys::nodeId.latin1()), stored.constData());
        for (const QString &secret : { *token, cookieValue, password })
            QVERIFY2(!stored.contains(secret.toUtf8()), "a secret reached the preferences file");
        QVERIFY(!stored.contains(QByteArray(StoredKeys::token.latin1()) + '='));
        QVERIFY(!stored.contains(StoredKeys::authCookies.latin1()));
    }
};

QTEST_MAIN(TestAppEndToEnd)
#include "tst_app_end_to_end.moc"
