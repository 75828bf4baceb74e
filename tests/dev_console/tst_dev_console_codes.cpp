// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// One-time sign-in codes of the development console.
#include "console_fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace vantrel::devconsole;
using namespace console_test;
using nlohmann::json;

// Checks the life of a one-time code from request to redemption. requestCode() asks the console
// for a code, m_codes gives the test the last one issued for an address, and signInWithCode()
// redeems it over HTTP. Expiry is tested by moving m_clock forward, so no test has to wait. The
// lookup in m_codes uses the trimmed, lower-case address, whatever spelling was sent.
class DevConsoleCodesTest : public QObject, public ConsoleFixture
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(prepare()); }
    void cleanup() { finish(); }

    void codeSignIn_data()
    {
        QTest::addColumn<bool>("accountExists");
        QTest::newRow("existing account") << true;
        QTest::newRow("new e-mail gets an account") << false;
    }
    // The address is spelled differently in the request, the lookup and the redemption. All three
    // must lead to the same account, whether it existed before or is created by this sign-in.
    void codeSignIn()
    {
        QFETCH(bool, accountExists);
        std::string existingId;
        if (accountExists)
            existingId = bodyOf(signUp("di@example.com", "password one"))["user"].value("id", "");

        const auto sent = requestCode(" Di@Example.com");
        QVERIFY(sent);
        QCOMPARE(sent->status, 200);
        // The reply must hold nothing but the success flag, so the code itself cannot travel back
        // to whoever asked for it.
        QCOMPARE(bodyOf(sent), json({ { "success", true } }));
        const auto code = m_codes->last("di@example.com");
        QVERIFY(code);
        // The code is text, not a number: leading zeros count, and "000123" must keep all six
        // digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(QString::fromStdString(*code)).hasMatch());

        const auto result = signInWithCode("DI@example.com", *code);
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        const json user = bodyOf(result)["user"];
        QCOMPARE(user.value("email", ""), std::string("di@example.com"));
        // Redeeming a code signs in to the account that already has the address; a different id
        // would mean that a second one had been created.
        if (accountExists)
            QCOMPARE(user.value("id", ""), existingId);
        const std::string session = cookieValue(result);
        QVERIFY(!session.empty());
        // A session opened by code gives the same access to the node group as one opened by
        // password.
        QCOMPARE(nodeGroup("vantrel_session=" + session)->status, 200);
    }

    // The rows sit on both sides of each limit. A code works at 299 seconds and is expired at 300.
    // After four wrong tries the right code still works; after five it is refused with its own
    // message.
    void codeRules_data()
    {
        QTest::addColumn<int>("wrongTriesFirst");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("finalCodeRight");
        QTest::addColumn<int>("finalAttempts");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("right code") << 0 << 0 << true << 1 << 200 << QString();
        QTest::newRow("wrong code") << 0 << 0 << false << 1 << 401 << QStringLiteral("验证码错误");
        QTest::newRow("one second before expiry") << 0 << 299 << true << 1 << 200 << QString();
        QTest::newRow("expired") << 0 << 300 << true << 1 << 401 << QStringLiteral("过期");
        QTest::newRow("replayed") << 0 << 0 << true << 2 << 401 << QStringLiteral("已使用");
        QTest::newRow("four wrong tries, then right") << 4 << 0 << true << 1 << 200 << QString();
        QTest::newRow("five wrong tries void the code") << 5 << 0 << true << 1 << 401 << QStringLiteral("次数过多");
    }
    // Wrong tries come first, then the clock moves, then the final code is sent finalAttempts
    // times. Only the last reply is compared with the row's status.
    void codeRules()
    {
        QFETCH(int, wrongTriesFirst);
        QFETCH(int, secondsLater);
        QFETCH(bool, finalCodeRight);
        QFETCH(int, finalAttempts);
        QFETCH(int, status);
        QFETCH(QString, messagePart);

        const std::string email = "ed@example.com";
        QCOMPARE(requestCode(email)->status, 200);
        const std::string code = *m_codes->last(email);
        // Codes are random and may be any six digits, so the wrong one is picked to differ:
        // "000000" normally, "000001" if the real code happens to be "000000".
        const std::string wrong = code == "000000" ? "000001" : "000000";
        for (int i = 0; i < wrongTriesFirst; ++i)
            QCOMPARE(signInWithCode(email, wrong)->status, 401);
        m_clock->advance(std::chrono::seconds(secondsLater));

        // Sends all but the last attempt, each of which must succeed. With finalAttempts at 1 the
        // loop does not run; with 2, as in the replay row, the first use signs in and the second
        // is the one checked below.
        for (int i = 1; i < finalAttempts; ++i)
            QCOMPARE(signInWithCode(email, finalCodeRight ? code : wrong)->status, 200);
        const auto result = signInWithCode(email, finalCodeRight ? code : wrong);
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status != 200) {
            QVERIFY2(messageOf(result).contains(messagePart), qPrintable(messageOf(result)));
            QVERIFY(result->get_header_value("Set-Cookie").empty());
        }
    }

    // A code is tied to one address and to the newest request for it. Redeeming without any
    // request, with another address or with a replaced code gives 401.
    void codeBelongsToItsLatestRequest()
    {
        QCOMPARE(signInWithCode("fay@example.com", "123456")->status, 401);

        QCOMPARE(requestCode("fay@example.com")->status, 200);
        const std::string first = *m_codes->last("fay@example.com");
        QCOMPARE(signInWithCode("gus@example.com", first)->status, 401);

        QCOMPARE(requestCode("fay@example.com")->status, 200);
        const std::string second = *m_codes->last("fay@example.com");
        // Two random draws can be equal. The first code would then also be the current one and
        // would rightly be accepted, so the test has nothing to check.
        if (first == second)
            QSKIP("both draws gave the same code");
        // This counts as one wrong try against the new code, well below the five that void it, so
        // the next sign-in still succeeds.
        QCOMPARE(signInWithCode("fay@example.com", first)->status, 401);
        QCOMPARE(signInWithCode("fay@example.com", second)->status, 200);
    }

    void codeRequestRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("type sign-up") << QByteArray(R"({"email":"a@example.com","type":"sign-up"})");
        QTest::newRow("type missing") << QByteArray(R"({"email":"a@example.com"})");
        QTest::newRow("type not a string") << QByteArray(R"({"email":"a@example.com","type":1})");
        QTest::newRow("bad e-mail") << QByteArray(R"({"email":"not an address","type":"sign-in"})");
    }
    void codeRequestRefused()
    {
        QFETCH(QByteArray, body);
        auto c = client();
        const auto result = c.Post("/api/auth/email-otp/send-verification-otp", body.toStdString(), "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, 400);
        QVERIFY(hasMessage(result));
        QVERIFY(!m_codes->last("a@example.com"));
    }

    // With ALLOW_REGISTER false, neither a password sign-up nor a code may create an account,
    // while existing members keep both ways of signing in.
    void registrationClosed()
    {
        auto s = settings();
        const json closed = { { "SITE_NAME", "Vantrel" }, { "ALLOW_REGISTER", false } };
        const QString file = m_dataDir->filePath(QStringLiteral("closed.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(closed.dump()));
        out.close();
        s.site = SiteConfig::fromFile(file.toStdString());
        start(std::move(s));
        // ensureAccount() is called on the server directly and is not bound by ALLOW_REGISTER,
        // which is how a member can exist on a closed site.
        m_console->server().ensureAccount("member@example.com", "member password");

        const auto refused = signUp("newcomer@example.com", "long enough");
        QCOMPARE(refused->status, 403);
        QVERIFY(hasMessage(refused));

        // The request succeeds even for an address without an account; the 403 comes only when the
        // code is redeemed. The request's status therefore does not show who is a member.
        QCOMPARE(requestCode("newcomer@example.com")->status, 200);
        const auto byCode = signInWithCode("newcomer@example.com", *m_codes->last("newcomer@example.com"));
        QCOMPARE(byCode->status, 403);
        QVERIFY(hasMessage(byCode));
        QVERIFY(byCode->get_header_value("Set-Cookie").empty());

        QVERIFY(!sessionFor("member@example.com", "member password").empty());
        QCOMPARE(requestCode("member@example.com")->status, 200);
        QCOMPARE(signInWithCode("member@example.com", *m_codes->last("member@example.com"))->status, 200);
    }
};

QTEST_GUILESS_MAIN(DevConsoleCodesTest)
#include "tst_dev_console_codes.moc"
