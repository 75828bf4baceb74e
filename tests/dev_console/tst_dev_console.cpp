/*
 * Tests the development console over HTTP on loopback, then the parsing of its listen address and
 * command line, and last the built executable as a process of its own. For each row of a test,
 * init() makes a new folder, clock and code book and starts a console on them inside the test
 * process; cleanup() stops it again. The clock and the code book share their state with the
 * running console, so a test can move time or read a sent code while it serves. The folder
 * outlives a restart, which lets a test see what was kept on disk. Rows come from the function
 * with the same name and the ending _data.
 */
#include "command_line.h"
#include "dev_console_server.h"
#include "listen_address.h"
#include "running_console.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <signal.h>

using namespace vantrel::devconsole;
using nlohmann::json;

namespace {

// Goes into consoles built from settings(). The executable tests do not pass it, so they run with
// the program's own value.
constexpr int kFastIterations = 1000;
// Anchored at both ends, so cookieValue() finds a session only when the whole header has exactly
// these attributes in this order. If HttpOnly were lost, the tests that need a session would fail.
const QRegularExpression kSessionCookie(
    QStringLiteral("^vantrel_session=([0-9a-f]{64}); Path=/; HttpOnly; SameSite=Lax$"));
const QRegularExpression kHex64(QStringLiteral("^[0-9a-f]{64}$"));

json bodyOf(const httplib::Result &result)
{
    // Broken JSON gives a discarded value instead of an exception. The caller must have checked
    // that there is an answer at all.
    return json::parse(result->body, nullptr, false);
}

// Every refusal must carry {"message": "<non-empty text>"}.
bool hasMessage(const httplib::Result &result)
{
    const json body = bodyOf(result);
    // The order matters: the key may be looked up only in an object that has it, and its text read
    // only if it is a string.
    return body.is_object() && body.contains("message") && body["message"].is_string()
        && !body["message"].get<std::string>().empty();
}

QString messageOf(const httplib::Result &result)
{
    // Throws if the body is valid JSON but no object; an object without a message gives an empty
    // text.
    return QString::fromStdString(bodyOf(result).value("message", std::string()));
}

std::string cookieValue(const httplib::Result &result)
{
    // Without the header the text to match is empty, which does not fit the pattern, so the result
    // is empty too.
    const auto match = kSessionCookie.match(QString::fromStdString(result->get_header_value("Set-Cookie")));
    return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

httplib::Result postJson(httplib::Client &client, const std::string &path, const json &body,
                         const httplib::Headers &headers = {})
{
    return client.Post(path.c_str(), headers, body.dump(), "application/json");
}

httplib::Result send(httplib::Client &client, const QByteArray &method, const std::string &path,
                     const std::string &body)
{
    if (method == "GET")
        return client.Get(path.c_str());
    if (method == "POST")
        return client.Post(path.c_str(), body, "application/json");
    if (method == "PUT")
        return client.Put(path.c_str(), body, "application/json");
    if (method == "DELETE")
        return client.Delete(path.c_str());
    // qFatal() does not return, so a mistyped method in a table stops the run instead of sending
    // something else.
    qFatal("unsupported method in test table");
}

QByteArray readLine(QProcess &process)
{
    // Output may arrive in pieces, so this waits until a whole line is buffered; further lines
    // stay there for the next call. The 15 seconds apply to each wait. A timeout or the end of the
    // process gives an empty line, which the callers' patterns reject.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(15000))
            return {};
    }
    return process.readLine().trimmed();
}

} // namespace

// Qt Test runs each private slot as a test, apart from init(), cleanup() and the _data functions,
// so helpers must stay in the plain private section.
class DevConsoleTest : public QObject
{
    Q_OBJECT

private:
    // Each call gives new settings over the same folder, clock and code book, so a restarted
    // console goes on with the same data and time. A test may change the copy, as with the site or
    // the downloads folder, before it calls start().
    DevConsoleSettings settings() const
    {
        DevConsoleSettings s;
        // A subfolder, so that files a test puts beside it, such as site.json or secret.txt, are
        // not among the console's data.
        s.dataDir = m_dataDir->filePath(QStringLiteral("data")).toStdString();
        s.passwordIterations = kFastIterations;
        s.clock = m_clock->function();
        s.codeSink = m_codes->sink();
        return s;
    }
    void start(DevConsoleSettings s)
    {
        // Two consoles must not work in one data folder. Without this line the new console would
        // be constructed while the old one still ran.
        m_console.reset();
        m_console = std::make_unique<RunningConsole>(std::move(s));
    }
    void restart() { start(settings()); }
    // Needs a running console: a test that has reset m_console must call start() or restart()
    // before it uses the request helpers.
    httplib::Client client() const { return m_console->client(); }
    bool stillServing()
    {
        auto c = client();
        const auto result = c.Get("/api/system/config/site");
        return result && result->status == 200;
    }
    httplib::Result signUp(const std::string &email, const std::string &password, const std::string &name = "Ann")
    {
        auto c = client();
        return postJson(c, "/api/auth/sign-up/email", {{"email", email}, {"password", password}, {"name", name}});
    }
    std::string sessionFor(const std::string &email, const std::string &password)
    {
        auto c = client();
        const auto result = postJson(c, "/api/auth/sign-in/email", {{"email", email}, {"password", password}});
        // Empty for a refused sign-in and for a missing answer, so tests use empty() to mean that
        // no session was opened.
        return result && result->status == 200 ? cookieValue(result) : std::string();
    }
    httplib::Result nodeGroup(const std::string &cookieHeader)
    {
        auto c = client();
        httplib::Headers headers;
        // An empty argument leaves the header out, which is what the "no cookie" row needs.
        if (!cookieHeader.empty())
            headers.emplace("Cookie", cookieHeader);
        return c.Post("/api/node/group/local", headers, "", "application/json");
    }
    httplib::Result requestCode(const std::string &email)
    {
        auto c = client();
        // The answer does not contain the code; it reaches the test through m_codes.
        return postJson(c, "/api/auth/email-otp/send-verification-otp", {{"email", email}, {"type", "sign-in"}});
    }
    httplib::Result signInWithCode(const std::string &email, const std::string &code)
    {
        auto c = client();
        return postJson(c, "/api/auth/sign-in/email-otp", {{"email", email}, {"otp", code}});
    }

    // Members are destroyed in reverse order, so the console goes before the code book, the clock
    // and the folder it was given.
    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<CodeBook> m_codes;
    std::unique_ptr<RunningConsole> m_console;

private slots:
    void init()
    {
        m_dataDir = std::make_unique<QTemporaryDir>();
        // A failed check returns at once, so no console is started on a folder that could not be
        // made.
        QVERIFY(m_dataDir->isValid());
        m_clock = std::make_unique<ManualClock>();
        m_codes = std::make_unique<CodeBook>();
        restart();
    }
    void cleanup()
    {
        // Does nothing if the test has already stopped the console. Otherwise it must come before
        // the folder is removed, since the console keeps its data there.
        m_console.reset();
        m_dataDir.reset();
    }

    void siteConfigDefault()
    {
        auto c = client();
        const auto result = c.Get("/api/system/config/site");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        QVERIFY(result->get_header_value("Content-Type").starts_with("application/json"));
        const json site = bodyOf(result);
        QCOMPARE(site.value("SITE_NAME", ""), std::string("Vantrel"));
        QVERIFY(!site.value("SITE_DESCRIPTION", "").empty());
        // The fallback "x" tells a missing key from an empty one: without NOTICE in the answer,
        // value() would give "x" and the comparison would fail. The false for ALLOW_REGISTER below
        // serves the same end.
        QCOMPARE(site.value("NOTICE", "x"), std::string());
        QCOMPARE(site.value("LOGO_URL", "x"), std::string());
        QCOMPARE(site.value("ALLOW_REGISTER", false), true);
    }

    void siteConfigFromFile()
    {
        const json custom = {{"SITE_NAME", "测试站"}, {"NOTICE", "维护中"}, {"ALLOW_REGISTER", true}, {"EXTRA", 3}};
        const QString file = m_dataDir->filePath(QStringLiteral("site.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(custom.dump()));
        // The file object lives until the test ends, so without closing it the bytes could still
        // be in its buffer when fromFile() reads the file.
        out.close();

        auto s = settings();
        s.site = SiteConfig::fromFile(file.toStdString());
        start(std::move(s));
        auto c = client();
        const auto result = c.Get("/api/system/config/site");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        // The whole object is compared: the unknown key EXTRA must be passed on, and the keys the
        // file leaves out, such as SITE_DESCRIPTION, must not be filled in.
        QCOMPARE(bodyOf(result), custom);
    }

    void badSiteFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"SITE_NAME\":");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("string") << QByteArray("\"Vantrel\"");
        QTest::newRow("ALLOW_REGISTER not a boolean") << QByteArray("{\"ALLOW_REGISTER\":\"no\"}");
        // A null array, not merely an empty one: it tells the test to write no file.
        QTest::newRow("missing file") << QByteArray();
    }
    void badSiteFile()
    {
        QFETCH(QByteArray, content);
        const QString file = m_dataDir->filePath(QStringLiteral("site.json"));
        // In the other rows the file object ends with this block, so the content is on disk before
        // fromFile() reads it.
        if (!content.isNull()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SiteConfig::fromFile(file.toStdString()));
    }

    void accountSessionAndAgentToken()
    {
        // The e-mail is trimmed and put in lower case, the name only trimmed: "  Ann  " becomes
        // "Ann" and keeps its capital.
        const auto created = signUp(" Ann@Example.COM ", "correct horse", "  Ann  ");
        QVERIFY(created);
        QCOMPARE(created->status, 200);
        const json user = bodyOf(created)["user"];
        QCOMPARE(user.value("email", ""), std::string("ann@example.com"));
        QCOMPARE(user.value("name", ""), std::string("Ann"));
        QVERIFY(user.contains("id"));
        const std::string signUpSession = cookieValue(created);
        QVERIFY2(!signUpSession.empty(), created->get_header_value("Set-Cookie").c_str());

        const std::string signInSession = sessionFor("ann@example.com", "correct horse");
        QVERIFY(!signInSession.empty());
        // Signing in opens a session of its own and does not hand out the earlier one again.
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
        // The group and its token belong to the account: another session of the same account gets
        // the same id, name and token, not a second group.
        QCOMPARE(bodyOf(second), group);

        // The new console has the old data folder and nothing else, so the session, the account
        // and the group must all come from disk.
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
        // Stops the console before its database is read, so that the file is not examined in the
        // middle of a write.
        m_console.reset();
        QFile database(m_dataDir->filePath(QStringLiteral("data/") + DevConsoleServer::kDatabaseFile));
        QVERIFY(database.open(QIODevice::ReadOnly));
        const QByteArray bytes = database.readAll();
        // Shows that the account really is in these bytes; otherwise an empty file would also pass
        // the check below.
        QVERIFY(bytes.contains("bo@example.com"));
        QVERIFY(!bytes.contains(QByteArray::fromStdString(password)));
    }

    void signUpValidation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        // Must meet the account made at the start of the test, so the address has to be trimmed
        // and put in lower case before it is looked up.
        QTest::newRow("taken e-mail, other case and spaces") << " TAKEN@example.com" << "long enough" << "X" << 409;
        QTest::newRow("password of 7 characters") << "new@example.com" << "1234567" << "X" << 400;
        // Eight characters, 24 bytes in UTF-8, are enough, while the seven digits in the row above
        // are not.
        QTest::newRow("password of 8 Chinese characters") << "new@example.com" << "一二三四五六七八" << "X" << 200;
        // Nothing is left of the name after trimming, so it counts as missing.
        QTest::newRow("blank name") << "new@example.com" << "long enough" << "   " << 400;
        QTest::newRow("e-mail without @") << "new.example.com" << "long enough" << "X" << 400;
        QTest::newRow("e-mail without domain dot") << "new@localhost" << "long enough" << "X" << 400;
    }
    void signUpValidation()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(int, status);
        // Made in every row, so that the first row has an account to collide with; the other rows
        // use other addresses.
        QCOMPARE(signUp("taken@example.com", "long enough")->status, 200);

        const auto result = signUp(email.toStdString(), password.toStdString(), name.toStdString());
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status != 200) {
            QVERIFY(hasMessage(result));
            // A refused sign-up must not open a session.
            QVERIFY(result->get_header_value("Set-Cookie").empty());
        }
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("right password") << "cy@example.com" << "right password" << 200;
        QTest::newRow("e-mail in other case") << "  CY@EXAMPLE.com" << "right password" << 200;
        QTest::newRow("wrong password") << "cy@example.com" << "wrong password" << 401;
        QTest::newRow("password in other case") << "cy@example.com" << "RIGHT PASSWORD" << 401;
        QTest::newRow("unknown e-mail") << "nobody@example.com" << "right password" << 401;
    }
    void signIn()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        QCOMPARE(signUp("cy@example.com", "right password")->status, 200);

        auto c = client();
        const auto result = postJson(c, "/api/auth/sign-in/email",
                                     {{"email", email.toStdString()}, {"password", password.toStdString()}});
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status == 200) {
            QCOMPARE(bodyOf(result)["user"].value("email", ""), std::string("cy@example.com"));
            QVERIFY(!cookieValue(result).empty());
        } else {
            // A wrong password and an unknown address give the same text, so this answer does not
            // tell whether an address has an account.
            QCOMPARE(messageOf(result), QStringLiteral("邮箱或密码错误"));
            QVERIFY(result->get_header_value("Set-Cookie").empty());
        }
    }

    void badRequests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray signIn = "/api/auth/sign-in/email";
        QTest::newRow("malformed JSON") << QByteArray("POST") << signIn << QByteArray("{\"email\":") << 400;
        // Valid JSON, but not the object that the fields are read from; it must be refused and not
        // cause an exception on the way.
        QTest::newRow("array body") << QByteArray("POST") << signIn << QByteArray("[\"a@b.co\",\"x\"]") << 400;
        QTest::newRow("string body") << QByteArray("POST") << signIn << QByteArray("\"hello\"") << 400;
        QTest::newRow("empty body") << QByteArray("POST") << QByteArray("/api/auth/sign-up/email") << QByteArray()
                                    << 400;
        QTest::newRow("missing field") << QByteArray("POST") << signIn << QByteArray("{\"email\":\"a@b.co\"}") << 400;
        QTest::newRow("number instead of string")
            << QByteArray("POST") << signIn << QByteArray("{\"email\":1,\"password\":\"12345678\"}") << 400;
        QTest::newRow("null field") << QByteArray("POST") << signIn
                                    << QByteArray("{\"email\":null,\"password\":\"12345678\"}") << 400;
        // The bytes ff and fe occur nowhere in valid UTF-8, so the body cannot be read as JSON
        // text.
        QTest::newRow("invalid UTF-8") << QByteArray("POST") << signIn
                                       << QByteArray("{\"email\":\"\xff\xfe\",\"password\":\"12345678\"}") << 400;
        // Slightly over 100 KiB. The body also lacks the e-mail and the password, which alone
        // would give 400, so the 413 shows that size is judged before content.
        QTest::newRow("oversized body")
            << QByteArray("POST") << QByteArray("/api/auth/sign-up/email")
            << QByteArray("{\"name\":\"" + QByteArray(100 * 1024, 'a') + "\"}") << 413;
        // No token is sent with it, and the answer is 401 rather than 400: authorization is
        // checked before the body.
        QTest::newRow("heartbeat body not an object")
            << QByteArray("POST") << QByteArray("/api/node/heartbeat") << QByteArray("[]") << 401;
        QTest::newRow("unknown API path") << QByteArray("GET") << QByteArray("/api/nothing-here") << QByteArray()
                                          << 404;
        // An unknown path gives 404 whatever the method; 405 is for a known path asked with the
        // wrong method, as in the rows further down.
        QTest::newRow("unknown path, POST") << QByteArray("POST") << QByteArray("/api/auth/sign-out")
                                            << QByteArray("{}") << 404;
        QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << QByteArray() << 404;
        QTest::newRow("GET on a POST path") << QByteArray("GET") << signIn << QByteArray() << 405;
        QTest::newRow("POST on a GET path") << QByteArray("POST") << QByteArray("/api/system/config/site")
                                            << QByteArray("{}") << 405;
        QTest::newRow("DELETE on node group") << QByteArray("DELETE") << QByteArray("/api/node/group/local")
                                              << QByteArray() << 405;
        // This console has no downloads folder, so a GET here would give 404; the 405 shows that
        // the method is judged first.
        QTest::newRow("PUT on a download") << QByteArray("PUT") << QByteArray("/download/VERSION")
                                           << QByteArray("x") << 405;
    }
    void badRequests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);

        auto c = client();
        const auto result = send(c, method, path.toStdString(), body.toStdString());
        // Shows the client's own reason when no answer came at all, for example because the
        // connection was dropped.
        QVERIFY2(result, httplib::to_string(result.error()).c_str());
        QCOMPARE(result->status, status);
        QVERIFY2(hasMessage(result), result->body.c_str());
        QVERIFY(result->get_header_value("Content-Type").starts_with("application/json"));
        // Asked through a new client: one bad request must not bring the console down for the next
        // caller.
        QVERIFY(stillServing());
    }

    void codeSignIn_data()
    {
        QTest::addColumn<bool>("accountExists");
        QTest::newRow("existing account") << true;
        QTest::newRow("new e-mail gets an account") << false;
    }
    void codeSignIn()
    {
        QFETCH(bool, accountExists);
        std::string existingId;
        if (accountExists)
            existingId = bodyOf(signUp("di@example.com", "password one"))["user"].value("id", "");

        // Sent with a leading space and a capital letter; the code must still be filed under the
        // plain address that is looked up below.
        const auto sent = requestCode(" Di@Example.com");
        QVERIFY(sent);
        QCOMPARE(sent->status, 200);
        QCOMPARE(bodyOf(sent), json({{"success", true}}));
        const auto code = m_codes->last("di@example.com");
        QVERIFY(code);
        // The code is text with six digits, so leading zeros have to be kept: 42 would be sent as
        // 000042.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(QString::fromStdString(*code)).hasMatch());

        const auto result = signInWithCode("DI@example.com", *code);
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        const json user = bodyOf(result)["user"];
        QCOMPARE(user.value("email", ""), std::string("di@example.com"));
        // The code must lead to the account that already has this address, not to a second one
        // beside it.
        if (accountExists)
            QCOMPARE(user.value("id", ""), existingId);
        const std::string session = cookieValue(result);
        QVERIFY(!session.empty());
        // A session opened with a code is worth as much as one opened with a password.
        QCOMPARE(nodeGroup("vantrel_session=" + session)->status, 200);
    }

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
        // A code lives for 300 seconds: it works at 299 and is refused at exactly 300.
        QTest::newRow("one second before expiry") << 0 << 299 << true << 1 << 200 << QString();
        QTest::newRow("expired") << 0 << 300 << true << 1 << 401 << QStringLiteral("过期");
        // Two attempts with the right code: the first must succeed, the second must find the code
        // used up.
        QTest::newRow("replayed") << 0 << 0 << true << 2 << 401 << QStringLiteral("已使用");
        QTest::newRow("four wrong tries, then right") << 4 << 0 << true << 1 << 200 << QString();
        // After four wrong tries the right code still works; the fifth voids it, so even the right
        // code is refused and the text gives the number of tries as the reason.
        QTest::newRow("five wrong tries void the code") << 5 << 0 << true << 1 << 401 << QStringLiteral("次数过多");
    }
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
        // Relies on the code having reached the book by the time the request is answered; an empty
        // result must not be dereferenced.
        const std::string code = *m_codes->last(email);
        // The drawn code may itself be 000000, in which case 000001 is the wrong one.
        const std::string wrong = code == "000000" ? "000001" : "000000";
        for (int i = 0; i < wrongTriesFirst; ++i)
            QCOMPARE(signInWithCode(email, wrong)->status, 401);
        // Moves the running console's clock, so the wait for expiry takes no real time.
        m_clock->advance(std::chrono::seconds(secondsLater));

        // Sends all attempts but the last, which follows the loop: with finalAttempts 1 nothing is
        // sent here, with 2 one attempt that must succeed.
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

    void codeBelongsToItsLatestRequest()
    {
        // No code has been requested for this address yet, so there is nothing to match.
        QCOMPARE(signInWithCode("fay@example.com", "123456")->status, 401);

        QCOMPARE(requestCode("fay@example.com")->status, 200);
        const std::string first = *m_codes->last("fay@example.com");
        // The code is valid, but for another address.
        QCOMPARE(signInWithCode("gus@example.com", first)->status, 401);

        QCOMPARE(requestCode("fay@example.com")->status, 200);
        const std::string second = *m_codes->last("fay@example.com");
        // Two random draws can be equal, and then the first code would rightly be accepted; the
        // test is skipped rather than failed.
        if (first == second)
            QSKIP("both draws gave the same code");
        // The second request replaces the first code. This attempt is at most one wrong try, so
        // the new code still works afterwards.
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
        // Posted as raw text, because requestCode() can only send the type "sign-in".
        const auto result = c.Post("/api/auth/email-otp/send-verification-otp", body.toStdString(), "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, 400);
        QVERIFY(hasMessage(result));
        // A refused request must not send a code all the same.
        QVERIFY(!m_codes->last("a@example.com"));
    }

    void registrationClosed()
    {
        auto s = settings();
        const json closed = {{"SITE_NAME", "Vantrel"}, {"ALLOW_REGISTER", false}};
        const QString file = m_dataDir->filePath(QStringLiteral("closed.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(closed.dump()));
        out.close();
        s.site = SiteConfig::fromFile(file.toStdString());
        start(std::move(s));
        // Closed registration does not stop the server's own ensureAccount(), which is how a
        // member comes to exist here.
        m_console->server().ensureAccount("member@example.com", "member password");

        const auto refused = signUp("newcomer@example.com", "long enough");
        QCOMPARE(refused->status, 403);
        QVERIFY(hasMessage(refused));

        // The request for a code succeeds even for an address without an account; the refusal
        // comes only when the code is used. The answer to this step therefore does not tell who is
        // a member.
        QCOMPARE(requestCode("newcomer@example.com")->status, 200);
        const auto byCode = signInWithCode("newcomer@example.com", *m_codes->last("newcomer@example.com"));
        QCOMPARE(byCode->status, 403);
        QVERIFY(hasMessage(byCode));
        QVERIFY(byCode->get_header_value("Set-Cookie").empty());

        // Closing registration keeps new accounts out, while an existing member can still sign in
        // with a password or a code.
        QVERIFY(!sessionFor("member@example.com", "member password").empty());
        QCOMPARE(requestCode("member@example.com")->status, 200);
        QCOMPARE(signInWithCode("member@example.com", *m_codes->last("member@example.com"))->status, 200);
    }

    void demoAccountKeepsItsPassword()
    {
        m_console->server().ensureAccount("demo@example.com", "first password");
        // The second call finds the account and must leave its password alone, so repeated starts
        // with another password do not change it.
        m_console->server().ensureAccount("demo@example.com", "second password");
        QVERIFY(!sessionFor("demo@example.com", "first password").empty());
        QVERIFY(sessionFor("demo@example.com", "second password").empty());
    }

    void nodeGroupSession_data()
    {
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<int>("status");
        QTest::newRow("valid session") << "vantrel_session={session}" << 0 << 200;
        // The session has to be found by its name, wherever it stands in the header.
        QTest::newRow("among other cookies") << "theme=dark; vantrel_session={session}; lang=zh" << 0 << 200;
        QTest::newRow("no cookie") << "" << 0 << 401;
        QTest::newRow("other cookie only") << "theme=dark" << 0 << 401;
        QTest::newRow("empty session") << "vantrel_session=" << 0 << 401;
        // Has the right form, 64 hex digits, but was never issued.
        QTest::newRow("bogus session") << "vantrel_session=" + QString(64, u'0') << 0 << 401;
        QTest::newRow("expired session") << "vantrel_session={session}" << 31 << 401;
    }
    void nodeGroupSession()
    {
        QFETCH(QString, cookie);
        QFETCH(int, daysLater);
        QFETCH(int, status);
        const std::string session = cookieValue(signUp("hal@example.com", "long enough"));
        QVERIFY(!session.empty());
        // The rows carry a placeholder because the session is only known once the test runs.
        // QFETCH gives a copy, so the table itself stays unchanged.
        cookie.replace(QStringLiteral("{session}"), QString::fromStdString(session));
        // For the "expired session" row this is 24 * 31 = 744 hours.
        m_clock->advance(std::chrono::hours(24 * daysLater));

        const auto result = nodeGroup(cookie.toStdString());
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status == 200)
            QVERIFY(kHex64.match(QString::fromStdString(bodyOf(result).value("token", ""))).hasMatch());
        else
            QVERIFY(hasMessage(result));
    }

    void heartbeat_data()
    {
        QTest::addColumn<QString>("authorization");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray good = R"({"node_id":"node-1","connect_ip":["192.168.1.20"],"version":"1.0.0"})";
        QTest::newRow("valid token") << "Bearer {token}" << good << 200;
        // HTTP authentication schemes are not case-sensitive.
        QTest::newRow("scheme in lower case") << "bearer {token}" << good << 200;
        QTest::newRow("no connect addresses") << "Bearer {token}"
                                              << QByteArray(R"({"node_id":"n","connect_ip":[],"version":"1"})")
                                              << 200;
        QTest::newRow("no header") << "" << good << 401;
        // Has the form of a token but belongs to no group, so form alone must not be enough.
        QTest::newRow("bogus token") << "Bearer " + QString(64, u'f') << good << 401;
        QTest::newRow("token without scheme") << "{token}" << good << 401;
        QTest::newRow("basic scheme") << "Basic {token}" << good << 401;
        // From here on the token is right, so the 400 is about the body alone.
        QTest::newRow("connect_ip not an array")
            << "Bearer {token}" << QByteArray(R"({"node_id":"n","connect_ip":"1.2.3.4","version":"1"})") << 400;
        QTest::newRow("connect_ip with a number")
            << "Bearer {token}" << QByteArray(R"({"node_id":"n","connect_ip":[1],"version":"1"})") << 400;
        QTest::newRow("missing node_id") << "Bearer {token}"
                                         << QByteArray(R"({"connect_ip":[],"version":"1"})") << 400;
        QTest::newRow("empty node_id") << "Bearer {token}"
                                       << QByteArray(R"({"node_id":"","connect_ip":[],"version":"1"})") << 400;
    }
    void heartbeat()
    {
        QFETCH(QString, authorization);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const std::string session = cookieValue(signUp("ida@example.com", "long enough"));
        // The session is needed only to fetch the group's token; the heartbeat itself sends the
        // token and no cookie.
        const std::string token = bodyOf(nodeGroup("vantrel_session=" + session)).value("token", "");
        QVERIFY(!token.empty());
        authorization.replace(QStringLiteral("{token}"), QString::fromStdString(token));

        auto c = client();
        httplib::Headers headers;
        if (!authorization.isEmpty())
            headers.emplace("Authorization", authorization.toStdString());
        const auto result = c.Post("/api/node/heartbeat", headers, body.toStdString(), "application/json");
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status == 200)
            QCOMPARE(bodyOf(result), json({{"ok", true}}));
        else
            QVERIFY(hasMessage(result));
    }

    void downloads_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("VERSION") << QByteArray("/download/VERSION") << 200 << QByteArray("1.2.3\n");
        QTest::newRow("nested archive") << QByteArray("/download/app/vantrel-macos-arm64.zip") << 200
                                        << QByteArray("PK\x03\x04zip");
        QTest::newRow("dot-dot") << QByteArray("/download/../secret.txt") << 404 << QByteArray();
        QTest::newRow("encoded dot-dot") << QByteArray("/download/%2e%2e/secret.txt") << 404 << QByteArray();
        // Decodes to app/../../secret.txt, which leads from files/app up to secret.txt beside the
        // served folder. The path must therefore be judged after decoding.
        QTest::newRow("encoded slashes") << QByteArray("/download/app%2f..%2f..%2fsecret.txt") << 404
                                         << QByteArray();
        // This would resolve to files/VERSION, a file that exists and may be served, yet it is
        // refused: dot-dot is not resolved even when the result stays inside.
        QTest::newRow("dot-dot inside") << QByteArray("/download/app/../VERSION") << 404 << QByteArray();
        QTest::newRow("absolute, encoded") << QByteArray("/download/%2fetc%2fpasswd") << 404 << QByteArray();
        QTest::newRow("absolute, double slash") << QByteArray("/download//etc/passwd") << 404 << QByteArray();
        QTest::newRow("backslash") << QByteArray("/download/..%5csecret.txt") << 404 << QByteArray();
        // A folder is treated like a missing file; its content is not listed.
        QTest::newRow("folder") << QByteArray("/download/app") << 404 << QByteArray();
        QTest::newRow("missing file") << QByteArray("/download/nothing.zip") << 404 << QByteArray();
        // The link itself lies in the served folder but its target does not, so a check of the
        // path's text alone would let it through.
        QTest::newRow("symlink out of the folder") << QByteArray("/download/escape") << 404 << QByteArray();
    }
    void downloads()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, content);

        const QDir root(m_dataDir->path());
        QVERIFY(root.mkpath(QStringLiteral("files/app")));
        auto write = [](const QString &file, const QByteArray &bytes) {
            QFile out(file);
            return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
        };
        QVERIFY(write(root.filePath(QStringLiteral("files/VERSION")), "1.2.3\n"));
        QVERIFY(write(root.filePath(QStringLiteral("files/app/vantrel-macos-arm64.zip")), QByteArray("PK\x03\x04zip")));
        // Lies one level above the served folder, so the escaping paths have a real file to hit
        // and their 404 means a refusal, not just a missing file.
        QVERIFY(write(root.filePath(QStringLiteral("secret.txt")), "secret"));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("secret.txt")), root.filePath(QStringLiteral("files/escape"))));

        auto s = settings();
        s.downloadsDir = root.filePath(QStringLiteral("files")).toStdString();
        start(std::move(s));

        auto c = client();
        // The client leaves the path as written. If it encoded the percent signs again, the rows
        // with %2e and %2f would ask for other names.
        const auto result = c.Get(path.constData());
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status == 200) {
            QCOMPARE(QByteArray::fromStdString(result->body), content);
        } else {
            QVERIFY(hasMessage(result));
            // The word is both the file's content and part of the paths asked for, so the message
            // must not repeat the path either.
            QVERIFY(result->body.find("secret") == std::string::npos);
        }
    }

    void downloadsWithoutFolder()
    {
        // init() starts the console without a downloads folder; that must give an ordinary 404.
        auto c = client();
        const auto result = c.Get("/download/VERSION");
        QVERIFY(result);
        QCOMPARE(result->status, 404);
        QVERIFY(hasMessage(result));
    }

    void listenAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("bindHost");
        QTest::addColumn<int>("port");
        QTest::newRow("default") << "127.0.0.1:8787" << true << "127.0.0.1" << 8787;
        QTest::newRow("other loopback") << "127.4.5.6:80" << true << "127.4.5.6" << 80;
        QTest::newRow("localhost") << "localhost:9000" << true << "127.0.0.1" << 9000;
        QTest::newRow("IPv6 loopback") << "[::1]:8787" << true << "::1" << 8787;
        QTest::newRow("ephemeral port") << "127.0.0.1:0" << true << "127.0.0.1" << 0;
        QTest::newRow("highest port") << "127.0.0.1:65535" << true << "127.0.0.1" << 65535;
        QTest::newRow("any address") << "0.0.0.0:8787" << false << "" << 0;
        QTest::newRow("private address") << "10.0.0.1:1" << false << "" << 0;
        QTest::newRow("IPv6 any") << "[::]:8787" << false << "" << 0;
        QTest::newRow("host name") << "example.com:80" << false << "" << 0;
        // Begins like a loopback address but is a host name, so comparing the start of the text is
        // not enough.
        QTest::newRow("loopback-looking name") << "127.0.0.1.example.com:80" << false << "" << 0;
        QTest::newRow("short IPv4 form") << "127.1:80" << false << "" << 0;
        // Without brackets the end of the address and the start of the port cannot be told apart:
        // the whole text is itself a valid IPv6 address.
        QTest::newRow("bare IPv6") << "::1:8787" << false << "" << 0;
        QTest::newRow("no port") << "127.0.0.1" << false << "" << 0;
        QTest::newRow("empty port") << "127.0.0.1:" << false << "" << 0;
        // One more than 65535, the highest port; it must not wrap round to 0, which is accepted as
        // a port.
        QTest::newRow("port too big") << "127.0.0.1:65536" << false << "" << 0;
        QTest::newRow("negative port") << "127.0.0.1:-1" << false << "" << 0;
        // Many number parsers accept a leading plus, so the port must be checked to consist of
        // digits.
        QTest::newRow("port with sign") << "127.0.0.1:+80" << false << "" << 0;
    }
    void listenAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, bindHost);
        QFETCH(int, port);
        std::string error;
        const auto address = ListenAddress::parse(text.toStdString(), error);
        QCOMPARE(address.has_value(), accepted);
        // There is an error text exactly when the address is refused.
        QCOMPARE(error.empty(), accepted);
        if (accepted) {
            QCOMPARE(QString::fromStdString(address->bindHost), bindHost);
            QCOMPARE(address->port, port);
        }
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("outcome");
        using O = CommandLine::Outcome;
        QTest::newRow("no options") << QStringList() << int(O::Run);
        QTest::newRow("all options") << QStringList{"--listen", "127.0.0.1:0", "--data", "/tmp/d", "--site", "s.json",
                                                    "--downloads", "/tmp/f", "--demo-account", "a@b.co:pass:word"}
                                     << int(O::Run);
        QTest::newRow("option=value") << QStringList{"--listen=localhost:1"} << int(O::Run);
        // Help wins although a valid option comes before it.
        QTest::newRow("help") << QStringList{"--listen", "127.0.0.1:1", "--help"} << int(O::Help);
        QTest::newRow("unknown option") << QStringList{"--verbose"} << int(O::Refused);
        QTest::newRow("positional argument") << QStringList{"serve"} << int(O::Refused);
        QTest::newRow("missing value") << QStringList{"--data"} << int(O::Refused);
        QTest::newRow("empty value") << QStringList{"--data", ""} << int(O::Refused);
        // Refused while the arguments are parsed, before anything is bound.
        QTest::newRow("public listen") << QStringList{"--listen", "0.0.0.0:8787"} << int(O::Refused);
        QTest::newRow("demo account without password") << QStringList{"--demo-account", "a@b.co"} << int(O::Refused);
        QTest::newRow("demo account, short password") << QStringList{"--demo-account", "a@b.co:short"}
                                                      << int(O::Refused);
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, outcome);
        std::vector<std::string> list;
        for (const QString &arg : args)
            list.push_back(arg.toStdString());
        const CommandLine line = CommandLine::parse(list);
        QCOMPARE(int(line.outcome), outcome);
        // Both Run and Help leave the error text empty; only a refusal fills it.
        QCOMPARE(line.error.empty(), outcome != int(CommandLine::Outcome::Refused));
        // The table holds just the outcome, so the parsed values are checked here for the two rows
        // that matter.
        if (QTest::currentDataTag() == QLatin1String("all options")) {
            QCOMPARE(line.listen.port, 0);
            QCOMPARE(line.dataDir, std::filesystem::path("/tmp/d"));
            QCOMPARE(line.demoAccount->email, std::string("a@b.co"));
            QCOMPARE(line.demoAccount->password, std::string("pass:word"));
        }
        if (QTest::currentDataTag() == QLatin1String("no options")) {
            QCOMPARE(line.listen.bindHost, std::string("127.0.0.1"));
            QCOMPARE(line.listen.port, 8787);
            // Only the last part of the default folder is compared, since the folder above it is
            // not fixed here.
            QCOMPARE(line.dataDir.filename(), std::filesystem::path("vantrel-dev-console"));
        }
    }

    void executableEndToEnd()
    {
        // The executable brings its own console with its own data folder, so the one from init()
        // is not needed.
        m_console.reset();
        const QString demoPassword = QStringLiteral("demo-secret-password");
        QProcess process;
        process.start(QStringLiteral(VANTREL_DEV_CONSOLE_EXE),
                      {"--listen", "127.0.0.1:0", "--data", m_dataDir->filePath(QStringLiteral("exe")),
                       "--demo-account", "demo@example.com:" + demoPassword});
        QVERIFY(process.waitForStarted());

        // This line is the sign that the process is ready, and the only way to learn the port, as
        // port 0 leaves the choice to the system.
        const QByteArray ready = readLine(process);
        const auto match = QRegularExpression(QStringLiteral("^vantrel-dev-console listening on "
                                                             "http://127\\.0\\.0\\.1:([0-9]+)$"))
                               .match(QString::fromUtf8(ready));
        QVERIFY2(match.hasMatch(), ready.constData());
        const int port = match.captured(1).toInt();
        QVERIFY(port > 0);

        httplib::Client c("127.0.0.1", port);
        const auto signedIn = postJson(c, "/api/auth/sign-in/email",
                                       {{"email", "demo@example.com"}, {"password", demoPassword.toStdString()}});
        QVERIFY(signedIn);
        QCOMPARE(signedIn->status, 200);
        const std::string session = cookieValue(signedIn);
        const auto group = c.Post("/api/node/group/local", {{"Cookie", "vantrel_session=" + session}}, "",
                                  "application/json");
        QCOMPARE(group->status, 200);
        const std::string agentToken = bodyOf(group).value("token", "");

        // Asked with capital letters, while the printed line below must show the address in lower
        // case.
        QCOMPARE(postJson(c, "/api/auth/email-otp/send-verification-otp",
                          {{"email", "Demo@Example.com"}, {"type", "sign-in"}})
                     ->status,
                 200);
        // Here no code book takes the code, so the test reads it from the process's output, the
        // next line after the ready line.
        const QByteArray codeLine = readLine(process);
        const auto codeMatch = QRegularExpression(QStringLiteral("^one-time code for demo@example\\.com: ([0-9]{6})$"))
                                   .match(QString::fromUtf8(codeLine));
        QVERIFY2(codeMatch.hasMatch(), codeLine.constData());
        const auto byCode = postJson(c, "/api/auth/sign-in/email-otp",
                                     {{"email", "demo@example.com"}, {"otp", codeMatch.captured(1).toStdString()}});
        QCOMPARE(byCode->status, 200);

        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(15000));
        // A process killed by the signal itself would count as crashed, so SIGTERM has to be
        // handled and lead to an orderly end with code 0.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        // The ready line and the code line have already been read and matched in full, so this is
        // the rest of the output, together with the error stream. Neither the password, the
        // sessions nor the agent token may appear in it.
        const QByteArray everything = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY(!everything.contains(demoPassword.toUtf8()));
        QVERIFY(!everything.contains(QByteArray::fromStdString(session)));
        QVERIFY(!everything.contains(QByteArray::fromStdString(cookieValue(byCode))));
        QVERIFY(!everything.contains(QByteArray::fromStdString(agentToken)));
    }

    void executableRefuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("help") << QStringList{"--help"} << 0;
        QTest::newRow("any address") << QStringList{"--listen", "0.0.0.0:8787"} << 2;
        QTest::newRow("private address") << QStringList{"--listen", "10.0.0.1:1"} << 2;
        QTest::newRow("IPv6 any") << QStringList{"--listen", "[::]:8787"} << 2;
        QTest::newRow("port out of range") << QStringList{"--listen", "127.0.0.1:70000"} << 2;
        QTest::newRow("unknown option") << QStringList{"--port", "8787"} << 2;
        QTest::newRow("missing value") << QStringList{"--listen"} << 2;
        QTest::newRow("missing site file") << QStringList{"--site", "{dir}/missing.json"} << 2;
        QTest::newRow("site file not an object") << QStringList{"--site", "{dir}/array.json"} << 2;
        // Uses the array file in another role: it exists, but it is not a folder.
        QTest::newRow("downloads not a folder") << QStringList{"--downloads", "{dir}/array.json"} << 2;
    }
    void executableRefuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        // Written for every row, although only the rows that name array.json use it; missing.json
        // is never made.
        QFile array(m_dataDir->filePath(QStringLiteral("array.json")));
        QVERIFY(array.open(QIODevice::WriteOnly));
        array.write("[]");
        array.close();
        args.replaceInStrings(QStringLiteral("{dir}"), m_dataDir->path());

        QProcess process;
        // The data folder is given as well, so that a process that does start stays out of the
        // default one.
        process.start(QStringLiteral(VANTREL_DEV_CONSOLE_EXE),
                      args + QStringList{"--data", m_dataDir->filePath(QStringLiteral("exe"))});
        // The process has to end by itself. A console that accepted the arguments would go on
        // serving and fail here after 15 seconds.
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        if (exitCode == 0) {
            // Help was asked for, so it goes to standard output; in the refused rows that stays
            // empty and the reason goes to the error stream.
            QVERIFY(out.contains("usage: vantrel-dev-console"));
        } else {
            QVERIFY2(out.isEmpty(), out.constData());
            QVERIFY(!err.trimmed().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(DevConsoleTest)
#include "tst_dev_console.moc"
