// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "captured_log.h"

#include "common/json.h"
#include "platform/platform_registration.h"
#include "platform/platform_services.h"
#include "platform/store_error.h"

#include <QTest>

#include <functional>

using Registration = std::function<void()>;
// Lets QtTest hold the callable in a data column, which addColumn and QFETCH reach through the
// meta-type system.
Q_DECLARE_METATYPE(Registration)

// A backend that cannot be set up costs one line on vantrel.platform, never start-up
// itself, and the line carries no credential.
class TestPlatformRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failureIsOneLine_data()
    {
        QTest::addColumn<Registration>("registration");
        QTest::addColumn<QString>("expected");
        // The line break in the thrown message has to come out as a space, or one failure would
        // spread over two log lines.
        QTest::newRow("store error") << Registration([] {
            throw StoreError(QStringLiteral("系统钥匙串不可用\n请解锁"));
        }) << QStringLiteral("could not register the credential store: 系统钥匙串不可用 请解锁");
        // An int has no what() to quote, so a fixed text stands in for the reason.
        QTest::newRow("not a standard exception")
            << Registration([] { throw 1; }) << QStringLiteral("could not register the credential store: 未知错误");
        QTest::newRow("token in a broken answer")
            << Registration([] {
                   // The string is sound up to the stray x: the brace, key and colon fill columns
                   // 1 to 9, the quoted value 10 to 23, a space 24, so parsing fails at 25, just
                   // after the token was read.
                   const Json answer = Json::parse("{\"token\":\"sEcr3t-t0ken\" x}");
                   Q_UNUSED(answer);
               })
            << QStringLiteral("could not register the credential store: [json.exception.parse_error.101] parse "
                              "error at line 1, column 25: syntax error while parsing object - invalid literal");
    }
    void failureIsOneLine()
    {
        QFETCH(Registration, registration);
        QFETCH(QString, expected);
        CapturedLog log;
        registerPlatformService("credential store", registration);
        // QCOMPARE returns from the test on a mismatch, so lines[0] below is never reached with an
        // empty log.
        QCOMPARE(log.lines.size(), 1);
        QCOMPARE(log.lines[0].type, QtWarningMsg);
        QCOMPARE(log.lines[0].category, QStringLiteral("vantrel.platform"));
        QCOMPARE(log.lines[0].text, expected);
        QVERIFY(!log.lines[0].text.contains(QStringLiteral("sEcr3t")));
    }

    void realBackendsRegisterSilently()
    {
        CapturedLog log;
        registerPlatformServices();
        // Checked before the getters run, so it covers registration alone.
        QVERIFY(log.lines.isEmpty());
        PlatformServices::credentialStore();
        PlatformServices::preferencesStore();
        PlatformServices::urlOpener();
        PlatformServices::loginStartup();
        QVERIFY(PlatformServices::networkChanges());
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPlatformRegistration)
#include "tst_platform_registration.moc"
