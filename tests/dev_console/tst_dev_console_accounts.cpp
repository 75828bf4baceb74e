// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// Accounts, sessions and the site configuration of the development console.
#include "console_fixture.h"

#include <QFile>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace vantrel::devconsole;
using namespace console_test;
using nlohmann::json;

namespace {

// Talks to the console over HTTP as a client would, and reads its database file directly where a
// reply cannot prove the point. The fixture supplies the settings, the data folder and the running
// console; a test that needs another site configuration builds it first and calls start() with it.
// Account tests go from sign-up or sign-in to a session cookie, and present that cookie to the
// node group endpoint to show that the session works. Table-driven tests take their rows from the
// slot of the same name ending in _data.
const QRegularExpression &kHex64 = hex64Pattern();

} // namespace

class DevConsoleAccountsTest : public QObject, public ConsoleFixture
{
    Q_OBJECT

private slots:
    // Runs before each test and again before each data row, so rows do not rely on accounts left
    // by earlier ones. A failed QVERIFY here makes Qt Test skip the row instead of running it
    // without a console.
    void init() { QVERIFY(prepare()); }
    void cleanup() { finish(); }

    void siteConfigDefault()
    {
        auto c = client();
        const auto result = c.Get("/api/system/config/site");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        // Compares only the start, so a charset parameter after the media type is accepted.
        QVERIFY(result->get_header_value("Content-Type").starts_with("application/json"));
        const json site = bodyOf(result);
        QCOMPARE(site.value("SITE_NAME", ""), std::string("Vantrel"));
        QVERIFY(!site.value("SITE_DESCRIPTION", "").empty());
        // The fallback "x" differs from the expected empty string, so a missing key fails here
        // instead of passing as empty. ALLOW_REGISTER falls back to false for the same reason.
        QCOMPARE(site.value("NOTICE", "x"), std::string());
        QCOMPARE(site.value("LOGO_URL", "x"), std::string());
        QCOMPARE(site.value("ALLOW_REGISTER", false), true);
    }

    // A site file is served exactly as written. The comparison covers the whole object, so it
    // fails if the extra key is dropped, the Chinese text is damaged or defaults such as LOGO_URL
    // are merged in.
    void siteConfigFromFile()
    {
        const json custom
            = { { "SITE_NAME", "测试站" }, { "NOTICE", "维护中" }, { "ALLOW_REGISTER", true }, { "EXTRA", 3 } };
        const QString file = m_dataDir->filePath(QStringLiteral("site.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(custom.dump()));
        // Closing flushes the buffered bytes; fromFile() opens the path separately and could
        // otherwise find the file empty or cut short.
        out.close();

        auto s = settings();
        s.site = SiteConfig::fromFile(file.toStdString());
        start(std::move(s));
        auto c = client();
        const auto result = c.Get("/api/system/config/site");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        QCOMPARE(bodyOf(result), custom);
    }

    void badSiteFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"SITE_NAME\":");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("string") << QByteArray("\"Vantrel\"");
        QTest::newRow("ALLOW_REGISTER not a boolean") << QByteArray("{\"ALLOW_REGISTER\":\"no\"}");
        // A default-constructed QByteArray is null, not merely empty, and badSiteFile() takes that
        // as the sign to create no file at all.
        QTest::newRow("missing file") << QByteArray();
    }
    void badSiteFile()
    {
        QFETCH(QByteArray, content);
        const QString file = m_dataDir->filePath(QStringLiteral("site.json"));
        if (!content.isNull()) {
            // The QFile lives only in this block, so its destructor has flushed and closed the
            // file before fromFile() reads it.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        // Every kind of bad file must surface as std::runtime_error or a type derived from it. The
        // JSON library's own exceptions derive from std::exception only, so one that escaped
        // unconverted would fail the "not JSON" row.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SiteConfig::fromFile(file.toStdString()));
    }

    // Follows one account through sign-up, a second sign-in and a restart. The node group,
    // including its id and token, has to stay the same throughout.
    void accountSessionAndAgentToken()
    {
        const auto created = signUp(" Ann@Example.COM ", "correct horse", "  Ann  ");
        QVERIFY(created);
        QCOMPARE(created->status, 200);
        const json user = bodyOf(created)["user"];
        QCOMPARE(user.value("email", ""), std::string("ann@example.com"));
        QCOMPARE(user.value("name", ""), std::string("Ann"));
        QVERIFY(user.contains("id"));
        const std::string signUpSession = cookieValue(created);
        QVERIFY2(!signUpSession.empty(), created->get_header_value("Set-Cookie").c_str());

        // Each sign-in opens a session of its own and leaves earlier ones valid: the sign-up
        // session is used just below, after this one was issued.
        const std::string signInSession = sessionFor("ann@example.com", "correct horse");
        QVERIFY(!signInSession.empty());
        QVERIFY(signInSession != signUpSession);

        const auto first = nodeGroup("vantrel_session=" + signUpSession);
        QVERIFY(first);
        QCOMPARE(first->status, 200);
        const json group = bodyOf(first);
        QCOMPARE(group.value("name", ""), std::string("本地节点组"));
        QVERIFY(group.contains("id"));
        const std::string token = group.value("token", "");
        QVERIFY(kHex64.match(QString::fromStdString(token)).hasMatch());

        const auto second = nodeGroup("vantrel_session=" + signInSession);
        QVERIFY(second);
        QCOMPARE(second->status, 200);
        // Equality of the whole object shows that the group belongs to the account and not to the
        // session, and that asking again does not issue a new token.
        QCOMPARE(bodyOf(second), group);

        // The old cookie and the group must outlive the restart, so neither may exist only in the
        // memory of the running console. An agent holding the token would otherwise lose its
        // access.
        restart();
        const auto afterRestart = nodeGroup("vantrel_session=" + signInSession);
        QVERIFY(afterRestart);
        QCOMPARE(afterRestart->status, 200);
        QCOMPARE(bodyOf(afterRestart), group);
        const std::string freshSession = sessionFor("ANN@example.com", "correct horse");
        QVERIFY(!freshSession.empty());
        QCOMPARE(bodyOf(nodeGroup("vantrel_session=" + freshSession)), group);
    }

    void passwordNeverStored()
    {
        const std::string password = "unmistakable-passphrase-42";
        QCOMPARE(signUp("bo@example.com", password)->status, 200);
        // Destroys the console before its database file is opened, so the bytes are not read while
        // the server may still be writing them.
        m_console.reset();
        QFile database(m_dataDir->filePath(QStringLiteral("data/") + DevConsoleServer::kDatabaseFile));
        QVERIFY(database.open(QIODevice::ReadOnly));
        const QByteArray bytes = database.readAll();
        // Finding the address first proves that this is the right file and that the account
        // reached it. Without this check, an empty file would satisfy the password check below.
        QVERIFY(bytes.contains("bo@example.com"));
        QVERIFY(!bytes.contains(QByteArray::fromStdString(password)));
    }

    // Each refused row breaks one rule: 409 stands for an address already in use, 400 for input
    // that is not acceptable. Seven characters are too few for a password and eight are enough,
    // including eight Chinese ones, which take 24 bytes in UTF-8.
    void signUpValidation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::newRow("taken e-mail, other case and spaces") << " TAKEN@example.com"
                                                             << "long enough"
                                                             << "X" << 409;
        QTest::newRow("password of 7 characters") << "new@example.com"
                                                  << "1234567"
                                                  << "X" << 400;
        QTest::newRow("password of 8 Chinese characters") << "new@example.com"
                                                          << "一二三四五六七八"
                                                          << "X" << 200;
        QTest::newRow("blank name") << "new@example.com"
                                    << "long enough"
                                    << "   " << 400;
        QTest::newRow("e-mail without @") << "new.example.com"
                                          << "long enough"
                                          << "X" << 400;
        QTest::newRow("e-mail without domain dot") << "new@localhost"
                                                   << "long enough"
                                                   << "X" << 400;
    }
    void signUpValidation()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(int, status);
        QCOMPARE(signUp("taken@example.com", "long enough")->status, 200);

        const auto result = signUp(email.toStdString(), password.toStdString(), name.toStdString());
        QVERIFY(result);
        QCOMPARE(result->status, status);
        // A refusal must explain itself and must not open a session.
        if (status != 200) {
            QVERIFY(hasMessage(result));
            QVERIFY(result->get_header_value("Set-Cookie").empty());
        }
    }

    // The address is matched after trimming and without regard to case, the password exactly as
    // typed.
    void signIn_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("right password") << "cy@example.com"
                                        << "right password" << 200;
        QTest::newRow("e-mail in other case") << "  CY@EXAMPLE.com"
                                              << "right password" << 200;
        QTest::newRow("wrong password") << "cy@example.com"
                                        << "wrong password" << 401;
        QTest::newRow("password in other case") << "cy@example.com"
                                                << "RIGHT PASSWORD" << 401;
        QTest::newRow("unknown e-mail") << "nobody@example.com"
                                        << "right password" << 401;
    }
    void signIn()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        QCOMPARE(signUp("cy@example.com", "right password")->status, 200);

        auto c = client();
        const auto result = postJson(
            c, "/api/auth/sign-in/email", { { "email", email.toStdString() }, { "password", password.toStdString() } });
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status == 200) {
            QCOMPARE(bodyOf(result)["user"].value("email", ""), std::string("cy@example.com"));
            QVERIFY(!cookieValue(result).empty());
        } else {
            // A wrong password and an unknown address give the same status and the same text, so
            // the reply does not tell whether an account exists.
            QCOMPARE(messageOf(result), QStringLiteral("邮箱或密码错误"));
            QVERIFY(result->get_header_value("Set-Cookie").empty());
        }
    }

    // ensureAccount() creates an account only if the address has none. The second call leaves the
    // first password in force, so starting again with another demo password does not change an
    // existing account.
    void demoAccountKeepsItsPassword()
    {
        m_console->server().ensureAccount("demo@example.com", "first password");
        m_console->server().ensureAccount("demo@example.com", "second password");
        QVERIFY(!sessionFor("demo@example.com", "first password").empty());
        QVERIFY(sessionFor("demo@example.com", "second password").empty());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(DevConsoleAccountsTest)
#include "tst_dev_console_accounts.moc"
