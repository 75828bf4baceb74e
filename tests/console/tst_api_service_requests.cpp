// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "api_service_probe.h"
#include "console_calls.h"
#include "fake_console.h"
#include "fake_stores.h"

#include <QStringDecoder>
#include <QTcpServer>
#include <QTest>

namespace {

// The smallest kind of body a sign-in accepts: it must be a JSON object, though no test here reads
// the user out of it.
const QByteArray signedIn = R"({"user":{"id":1}})";

} // namespace

// Runs the console client against a scripted local server and checks both sides: the bytes the
// server recorded, and what the client returned, threw, kept in memory or stored. Each test builds
// its own FakePlatform, then its server, then the ApiService, so the stores are in place before
// the client starts and outlive it. Most tests come as a table and a body: the table names an
// operation, run() turns that name into a call, and outcomeOf() turns the way it ended into a kind
// and a text to compare.
class TestApiServiceRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected bodies follow from the fixed arguments in run(), so a change to either must be
    // made in both places.
    void eachRequestOnTheWire_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("site config") << "getSiteConfig" << QByteArray("GET") << sitePath << QByteArray();
        QTest::newRow("sign-in") << "signIn" << QByteArray("POST") << signInPath
                                 << QByteArray("{\"email\":\"李雷@example.com\",\"password\":\"pä\\\"ss\"}");
        QTest::newRow("sign-up") << "signUp" << QByteArray("POST") << signUpPath
                                 << QByteArray(
                                        R"({"email":"li@example.com","password":"secret12","name":"小明 Ming"})");
        QTest::newRow("send code") << "sendEmailOtp" << QByteArray("POST") << sendOtpPath
                                   << QByteArray(R"({"email":"li@example.com","type":"sign-in"})");
        QTest::newRow("code sign-in") << "signInWithOtp" << QByteArray("POST") << otpSignInPath
                                      << QByteArray(R"({"email":"li@example.com","otp":"123456"})");
        // This request is a POST with nothing in it, which is what makes the length check in the
        // test body interesting.
        QTest::newRow("local node group")
            << "getOrCreateLocalNodeGroup" << QByteArray("POST") << nodeGroupPath << QByteArray();
    }
    void eachRequestOnTheWire()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        FakePlatform platform;
        FakeConsole console;
        // One answer serves every operation: it is a JSON object, as sign-in and site
        // configuration need, and it has the string token that node group creation needs.
        console.script(path, ScriptedAnswer::json(200, R"({"token":"t"})"));
        ApiService api(console.url());

        QCOMPARE(outcomeOf(run(api, operation)).kind, QStringLiteral("none"));

        QCOMPARE(console.requests().size(), 1);
        const RecordedRequest &request = console.requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.body, body);
        const QList<QByteArray> contentType = request.headerValues("Content-Type");
        // Comparing the whole list also rules out a repeated header and a charset parameter after
        // the type.
        QCOMPARE(contentType, method == "POST" ? QList<QByteArray> { "application/json" } : QList<QByteArray> {});
        QVERIFY(!request.hasHeader("Cookie"));
        // A POST says how long its body is, also when it has none; a GET sends no length.
        const QList<QByteArray> length
            = method == "POST" ? QList<QByteArray> { QByteArray::number(body.size()) } : QList<QByteArray> {};
        // The length counts UTF-8 bytes, not characters. The code sign-in body gives "41", and the
        // node group request, whose body is empty, must still send "0".
        QCOMPARE(request.headerValues("Content-Length"), length);
    }

    void cookiesGoOnlyToTheLocalNodeGroup()
    {
        FakePlatform platform;
        FakeConsole console;
        // Covers three things at once: a value that itself ends in "=", attributes that must be
        // dropped, and a header name in lower case. The pairs that remain are "sid=abc=" and
        // "csrf=1".
        console.script(signInPath,
            ScriptedAnswer::json(200, signedIn, { "Set-Cookie: sid=abc=; Path=/; HttpOnly", "set-cookie: csrf=1" }));
        console.script(nodeGroupPath, ScriptedAnswer::json(200, R"({"token":"t"})"));
        ApiService api(console.url());

        awaitTask(api.signIn(QStringLiteral("a@b.c"), QStringLiteral("p")));
        // The store receives the same joined string that goes out as the Cookie header, in the
        // order in which the names first arrived.
        QCOMPARE(platform.credentials->values.value("auth_cookies"), QStringLiteral("sid=abc=; csrf=1"));
        awaitTask(api.getOrCreateLocalNodeGroup());
        QCOMPARE(
            console.requestsTo(nodeGroupPath).last().headerValues("Cookie"), QList<QByteArray> { "sid=abc=; csrf=1" });

        // A second sign-in replaces values in place and adds new names last, also
        // from one folded field whose Expires date holds a comma.
        console.script(signInPath,
            ScriptedAnswer::json(200, signedIn,
                { "Set-Cookie: csrf=2", "Set-Cookie: sid=new; Expires=Wed, 21 Oct 2037 07:28:00 GMT, extra=x" }));
        // Starting from "sid=abc=; csrf=1", csrf and sid change where they stand although they
        // arrive the other way round, and extra is appended. The comma after "Wed" belongs to the
        // date; the one before "extra=x" starts a new cookie.
        awaitTask(api.signIn(QStringLiteral("a@b.c"), QStringLiteral("p")));
        // The client holds a session by now, so this shows that a sign-in leaves it out on
        // purpose, not because there was nothing to send.
        QVERIFY(!console.requestsTo(signInPath).last().hasHeader("Cookie"));
        awaitTask(api.getOrCreateLocalNodeGroup());
        QCOMPARE(console.requestsTo(nodeGroupPath).last().headerValues("Cookie"),
            QList<QByteArray> { "sid=new; csrf=2; extra=x" });

        // Qt's own jar must not have kept anything to send on its own.
        awaitTask(api.getSiteConfig());
        QVERIFY(!console.requestsTo(sitePath).last().hasHeader("Cookie"));

        // Clearing must also empty the cookies held in memory, since the next request builds its
        // header from a client that is still alive.
        awaitTask(api.clearAuth());
        awaitTask(api.getOrCreateLocalNodeGroup());
        QVERIFY(!console.requestsTo(nodeGroupPath).last().hasHeader("Cookie"));
    }

    void firstSignInWithoutCookiesSendsNoCookieHeader()
    {
        FakePlatform platform;
        FakeConsole console;
        console.script(signInPath, ScriptedAnswer::json(200, signedIn));
        console.script(nodeGroupPath, ScriptedAnswer::json(200, R"({"id":1,"token":"节点-token"})"));
        ApiService api(console.url());

        // The flow returns the token it also stores. The token has non-ASCII characters so that a
        // wrong decoding on the way would show.
        QCOMPARE(awaitTask(api.loginAndConfigure(QStringLiteral("a@b.c"), QStringLiteral("p"))),
            QStringLiteral("节点-token"));

        QCOMPARE(console.requests().size(), 2);
        QCOMPARE(console.requests().last().path, nodeGroupPath);
        QVERIFY(!console.requests().last().hasHeader("Cookie"));
        QCOMPARE(platform.credentials->values.value("token"), QStringLiteral("节点-token"));
        // value() gives an empty string for a missing key as well, so contains() is needed to show
        // that the empty session was really written.
        QVERIFY(platform.credentials->values.contains("auth_cookies"));
        QCOMPARE(platform.credentials->values.value("auth_cookies"), QString());
    }

    void answerDecodedByItsCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("expected");
        // The two bytes are one "é" in UTF-8 but two characters, U+00C3 and U+00A9, in Latin-1.
        // The same message thus shows which of the two decodings was used.
        const QByteArray utf8 = "caf\xc3\xa9";
        const QString asLatin1 = QStringLiteral("caf\u00c3\u00a9");
        QTest::newRow("utf-8") << QByteArray("Content-Type: application/json; charset=utf-8") << utf8
                               << QStringLiteral("café");
        // Header name, parameter name and charset name are matched without regard to case, and the
        // quotes around the value are removed.
        QTest::newRow("quoted UTF-8") << QByteArray("content-type: text/plain; Charset=\"UTF-8\"") << utf8
                                      << QStringLiteral("café");
        QTest::newRow("iso-8859-1") << QByteArray("Content-Type: application/json; charset=iso-8859-1")
                                    << QByteArray("caf\xe9") << QStringLiteral("café");
        // Byte 0x80 is the euro sign in windows-1252 and a control character in Latin-1, so this
        // row fails if the one is taken for the other.
        QTest::newRow("windows-1252") << QByteArray("Content-Type: application/json; charset=windows-1252")
                                      << QByteArray("caf\xe9 \x80") << QStringLiteral("café €");
        // A charset that is named but unknown falls back to Latin-1 even for JSON; the UTF-8
        // default applies when no charset is given.
        QTest::newRow("unknown charset") << QByteArray("Content-Type: application/json; charset=x-no-such-charset")
                                         << utf8 << asLatin1;
        // Qt's name for the machine's own encoding is no charset a console can name.
        QTest::newRow("charset naming the local encoding")
            << QByteArray("Content-Type: application/json; charset=locale") << utf8 << asLatin1;
        QTest::newRow("json without charset")
            << QByteArray("Content-Type: application/json") << utf8 << QStringLiteral("café");
        QTest::newRow("text without charset") << QByteArray("Content-Type: text/plain") << utf8 << asLatin1;
        // An empty value makes the test send no Content-Type at all, not an empty one.
        QTest::newRow("no content type") << QByteArray() << utf8 << asLatin1;
    }
    void answerDecodedByItsCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, message);
        QFETCH(QString, expected);
        FakePlatform platform;
        FakeConsole console;
        const QList<QByteArray> headers
            = contentType.isEmpty() ? QList<QByteArray> {} : QList<QByteArray> { contentType };
        // The message is spliced in as raw bytes, because building the body through a JSON writer
        // would force it into UTF-8. The refusal and the success below take different routes
        // through the client, and both must decode alike.
        console.script(signInPath, { 401, headers, R"({"message":")" + message + R"("})" });
        console.script(sitePath, { 200, headers, R"({"SITE_NAME":")" + message + R"("})" });
        ApiService api(console.url());

        const Outcome refused = outcomeOf(api.signIn(QStringLiteral("a@b.c"), QStringLiteral("p")));
        QCOMPARE(refused.kind, QStringLiteral("api"));
        QCOMPARE(refused.text, expected);
        QCOMPARE(awaitTask(api.getSiteConfig()).value("SITE_NAME", std::string()), expected.toStdString());
    }

    void charsetBeyondLatin1IsHonoured()
    {
        // Which charsets QStringDecoder knows beyond its built-in ones depends on how Qt was
        // built, so the test is skipped where GBK is absent.
        if (!QStringDecoder("GBK").isValid())
            QSKIP("this Qt build knows no GBK");
        FakePlatform platform;
        FakeConsole console;
        // The four bytes are two GBK characters; a fall back to Latin-1 would give four characters
        // instead.
        console.script(signInPath,
            { 401, { "Content-Type: application/json; charset=GBK" }, "{\"message\":\"\xc4\xe3\xba\xc3\"}" });
        ApiService api(console.url());
        QCOMPARE(outcomeOf(api.signIn(QStringLiteral("a@b.c"), QStringLiteral("p"))).text, QStringLiteral("你好"));
    }

    // Bytes that are no text in the answer's charset make a broken answer, never a
    // message or a value with replacement characters in it; a refusal too.
    void answerNotInItsCharsetIsDecodingError_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        const QString signInUtf8 = QStringLiteral("控制台对“登录”请求的响应不是有效的 UTF-8 文本");
        // The text is valid up to its last byte: 0xFF cannot occur in UTF-8. The 401 must not turn
        // this into an ordinary refusal.
        QTest::newRow("refusal, JSON without charset")
            << "signIn" << signInPath << ScriptedAnswer::json(401, "{\"message\":\"\xe5\xaf\x86\xe7\xa0\x81\xff\"}")
            << signInUtf8;
        // 0xC3 opens a two-byte sequence, but "(" is no continuation byte. Without the check a
        // damaged token could be stored as if it were real.
        QTest::newRow("token, JSON without charset")
            << "getOrCreateLocalNodeGroup" << nodeGroupPath << ScriptedAnswer::json(200, "{\"token\":\"t\xc3(\"}")
            << QStringLiteral("控制台对“创建本地节点组”请求的响应不是有效的 UTF-8 文本");
        // The JSON is complete before the stray bytes, and 0xE6 needs two more bytes but gets one.
        // The fault shows only when the decoder is asked at the end whether a character is still
        // open.
        QTest::newRow("sequence cut off at the end")
            << "signIn" << signInPath
            << ScriptedAnswer { 401, { "Content-Type: application/json; charset=utf-8" }, "{}\n\xe6\xb5" }
            << signInUtf8;
        // 0x82 is the first half of a two-byte character with nothing after it. The error names
        // the charset of the answer, not UTF-8.
        QTest::newRow("named charset beyond Latin-1")
            << "getSiteConfig" << sitePath
            << ScriptedAnswer { 200, { "Content-Type: application/json; charset=Shift_JIS" }, "{}\x82" }
            << QStringLiteral("控制台对“获取站点配置”请求的响应不是有效的 Shift_JIS 文本");
        // Five bytes make two whole UTF-16 units, "{" and "}", and half of a third. The length is
        // passed explicitly because the literal contains zero bytes, at which a plain conversion
        // would stop.
        QTest::newRow("UTF-16 with a byte left over")
            << "signIn" << signInPath
            << ScriptedAnswer { 401, { "Content-Type: application/json; charset=utf-16le" }, QByteArray("{\0}\0 ", 5) }
            << QStringLiteral("控制台对“登录”请求的响应不是有效的 UTF-16LE 文本");
        // Big-endian units: "{", then the high surrogate 0xD800, then "}" where a low surrogate
        // would have to follow.
        QTest::newRow("UTF-16 with an unpaired surrogate")
            << "signIn" << signInPath
            << ScriptedAnswer { 401, { "Content-Type: application/json; charset=utf-16be" },
                   QByteArray("\0{\xd8\0\0}", 6) }
            << QStringLiteral("控制台对“登录”请求的响应不是有效的 UTF-16BE 文本");
    }
    void answerNotInItsCharsetIsDecodingError()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, path);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        FakePlatform platform;
        FakeConsole console;
        console.script(path, answer);
        ApiService api(console.url());

        const Outcome outcome = outcomeOf(run(api, operation));
        QCOMPARE(outcome.kind, QStringLiteral("decoding"));
        QCOMPARE(outcome.text, error);
        // A token or session from an answer that could not be decoded must not reach the store,
        // whichever operation asked for it.
        QVERIFY(platform.credentials->values.isEmpty());
    }

    // A byte order mark is no part of the answer, and a JSON answer without a
    // charset is read as UTF-8 whatever it holds.
    void validAnswerBeyondAsciiIsRead()
    {
        FakePlatform platform;
        FakeConsole console;
        // After the three bytes of the mark come two three-byte characters and one four-byte
        // character. The last lies outside the basic plane, so it also checks that a surrogate
        // pair survives the way back to UTF-8.
        console.script(sitePath,
            ScriptedAnswer::json(200, "\xef\xbb\xbf{\"SITE_NAME\":\"\xe7\xab\x99\xe7\x82\xb9 \xf0\x9f\x9a\x80\"}"));
        ApiService api(console.url());
        QCOMPARE(awaitTask(api.getSiteConfig()).value("SITE_NAME", std::string()), std::string("站点 🚀"));
    }

    void refusalMessage_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Success means exactly 200. Other 2xx answers are refusals with the fallback text, even
        // with a well-formed body.
        QTest::newRow("201 is no success")
            << "signIn" << signInPath << 201 << QByteArray(R"({"ok":true})") << "登录失败 (201)";
        QTest::newRow("204 is no success") << "signIn" << signInPath << 204 << QByteArray() << "登录失败 (204)";
        // An empty body on a refusal counts as having no message; it is not reported as broken
        // JSON.
        QTest::newRow("empty 400") << "signUp" << signUpPath << 400 << QByteArray() << "注册失败 (400)";
        QTest::newRow("console message") << "signIn" << signInPath << 401
                                         << QByteArray(R"({"message":"邮箱或密码错误"})") << "邮箱或密码错误";
        // An empty message is still a message and is passed on as it is. Compare the next row,
        // where null counts as absent and the fallback text is used.
        QTest::newRow("empty message") << "signInWithOtp" << otpSignInPath << 401 << QByteArray(R"({"message":""})")
                                       << "";
        QTest::newRow("null message") << "signInWithOtp" << otpSignInPath << 403 << QByteArray(R"({"message":null})")
                                      << "验证码登录失败 (403)";
        QTest::newRow("send code") << "sendEmailOtp" << sendOtpPath << 429 << QByteArray("{}")
                                   << "发送验证码失败 (429)";
        // Node group creation does not look at the body of a refusal, so the console's own message
        // is not shown.
        QTest::newRow("node group message unread")
            << "getOrCreateLocalNodeGroup" << nodeGroupPath << 500 << QByteArray(R"({"message":"内部错误"})")
            << "创建本地节点组失败 (500)";
        // For the same reason a body that is not JSON stays a refusal here, whereas a sign-in
        // answered like this ends as a broken answer.
        QTest::newRow("node group body unread") << "getOrCreateLocalNodeGroup" << nodeGroupPath << 401
                                                << QByteArray("<html>") << "创建本地节点组失败 (401)";
    }
    void refusalMessage()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        FakePlatform platform;
        FakeConsole console;
        // Every refusal tries to set a cookie, so that the last two checks prove it was ignored
        // both in memory and in the store.
        console.script(path, ScriptedAnswer::json(status, body, { "Set-Cookie: sid=refused" }));
        ApiService api(console.url());

        const Outcome outcome = outcomeOf(run(api, operation));
        QCOMPARE(outcome.kind, QStringLiteral("api"));
        QCOMPARE(outcome.text, message);
        // what() must carry the same text as the message, since code that catches a plain
        // std::exception has nothing else to show.
        QCOMPARE(outcome.what, message);
        QVERIFY(ApiServiceProbe::cookies(api).isEmpty());
        QVERIFY(platform.credentials->values.isEmpty());
    }

    // A sign-in reads the body whatever the status is, so a damaged body outranks the refusal: the
    // caller gets an answer error, not "登录失败 (401)".
    void brokenAnswerIsNotARefusal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const QString notJson = QStringLiteral("控制台对“登录”请求的响应不是有效的 JSON");
        const QString notAnObject = QStringLiteral("控制台对“登录”请求的响应不是 JSON 对象");
        QTest::newRow("error body not JSON") << 401 << QByteArray("<html>401</html>") << notJson;
        QTest::newRow("error body not an object") << 400 << QByteArray(R"(["x"])") << notAnObject;
        // A message of the wrong type is an error, unlike a null or missing one, which leads to
        // the fallback text.
        QTest::newRow("message a number") << 401 << QByteArray(R"({"message":42})")
                                          << QStringLiteral("控制台对“登录”请求的响应中，字段“message”的类型不对");
        QTest::newRow("success body not JSON") << 200 << QByteArray("OK") << notJson;
        QTest::newRow("success body not an object") << 200 << QByteArray("[]") << notAnObject;
    }
    void brokenAnswerIsNotARefusal()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakePlatform platform;
        FakeConsole console;
        console.script(signInPath, ScriptedAnswer::json(status, body, { "Set-Cookie: sid=1" }));
        ApiService api(console.url());

        const Outcome outcome = outcomeOf(api.signIn(QStringLiteral("a@b.c"), QStringLiteral("p")));
        QCOMPARE(outcome.kind, QStringLiteral("answer"));
        QCOMPARE(outcome.text, error);
        // A successful sign-in keeps its cookies even when its body is broken.
        const bool signedIn = status == 200;
        // Cookies are taken once the status is known to be 200 and before the body is judged. On
        // 400 and 401 nothing is stored, and value() then gives the empty string compared here.
        QCOMPARE(platform.credentials->values.value("auth_cookies"), signedIn ? QStringLiteral("sid=1") : QString());
        QCOMPARE(ApiServiceProbe::cookieHeader(api), signedIn ? QStringLiteral("sid=1") : QString());
    }

    // The first half of the flow succeeds in each row and the second half fails, so what remains
    // must be the session without a token.
    void flowWithoutTokenStoresOnlyCookies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        QTest::newRow("token a number") << 200 << QByteArray(R"({"token":42})") << "answer";
        // A null token is treated like a missing one: there is no fallback, because the flow has
        // nothing to return or store without it.
        QTest::newRow("token null") << 200 << QByteArray(R"({"token":null})") << "answer";
        QTest::newRow("token missing") << 200 << QByteArray(R"({"id":1})") << "answer";
        // The body holds a usable token, but the status decides first, so it is not taken.
        QTest::newRow("node group refused") << 500 << QByteArray(R"({"token":"t"})") << "api";
    }
    void flowWithoutTokenStoresOnlyCookies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        FakePlatform platform;
        FakeConsole console;
        console.script(otpSignInPath, ScriptedAnswer::json(200, signedIn, { "Set-Cookie: sid=1" }));
        console.script(nodeGroupPath, ScriptedAnswer::json(status, body));
        ApiService api(console.url());

        QCOMPARE(outcomeOf(api.otpLoginAndConfigure(QStringLiteral("a@b.c"), QStringLiteral("1"))).kind, kind);
        QCOMPARE(platform.credentials->values.value("auth_cookies"), QStringLiteral("sid=1"));
        QVERIFY(!platform.credentials->values.contains("token"));
        // The cookies are in the store at this point, so this also pins that cookies alone do not
        // count as being signed in.
        QVERIFY(!awaitTask(api.hasAuth()));
    }

    void siteConfig_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        // Sorted keys would put ALLOW_REGISTER first. Getting the same bytes back shows that the
        // order survives parsing and that false and empty values are kept.
        QTest::newRow("keys in the console's order")
            << 200 << QByteArray(R"({"SITE_NAME":"站点","ALLOW_REGISTER":false,"NOTICE":""})")
            << QByteArray(R"({"SITE_NAME":"站点","ALLOW_REGISTER":false,"NOTICE":""})");
        // The body is not JSON and yet no error results, since it is not read unless the status is
        // 200.
        QTest::newRow("404") << 404 << QByteArray("not found") << QByteArray("{}");
        QTest::newRow("500 with JSON") << 500 << QByteArray(R"({"SITE_NAME":"x"})") << QByteArray("{}");
    }
    void siteConfig()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        FakePlatform platform;
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(status, body));
        ApiService api(console.url());
        QCOMPARE(QByteArray::fromStdString(awaitTask(api.getSiteConfig()).dump()), expected);
    }

    // Only a status other than 200 falls back to the empty configuration; a 200
    // whose body is no object is a broken answer the caller hears about.
    void siteConfigThatIsNoObjectIsBroken_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const QString notAnObject = QStringLiteral("控制台对“获取站点配置”请求的响应不是 JSON 对象");
        QTest::newRow("array") << QByteArray(R"([{"SITE_NAME":"x"}])") << notAnObject;
        QTest::newRow("text") << QByteArray(R"("SITE_NAME")") << notAnObject;
        // A null is valid JSON and could easily pass for "no settings", but it must be reported
        // like any other body that is not an object.
        QTest::newRow("null") << QByteArray("null") << notAnObject;
        QTest::newRow("not JSON") << QByteArray("<html>")
                                  << QStringLiteral("控制台对“获取站点配置”请求的响应不是有效的 JSON");
    }
    void siteConfigThatIsNoObjectIsBroken()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakePlatform platform;
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, body));
        ApiService api(console.url());
        const Outcome outcome = outcomeOf(api.getSiteConfig());
        QCOMPARE(outcome.kind, QStringLiteral("answer"));
        QCOMPARE(outcome.text, error);
    }

    // A successful answer to this request is judged by its status alone. The HTML body would be a
    // broken answer for a sign-in, and the cookie, which a sign-in would keep, is dropped.
    void sendEmailOtpIgnoresSuccessBody()
    {
        FakePlatform platform;
        FakeConsole console;
        console.script(sendOtpPath, { 200, { "Content-Type: text/html", "Set-Cookie: sid=1" }, "<p>sent</p>" });
        ApiService api(console.url());
        QCOMPARE(outcomeOf(api.sendEmailOtp(QStringLiteral("a@b.c"))).kind, QStringLiteral("none"));
        QVERIFY(ApiServiceProbe::cookies(api).isEmpty());
        QVERIFY(platform.credentials->values.isEmpty());
    }

    // The window may close during a sign-in: the client goes while its answer is
    // still on the way, or while the cookies it took are being stored. The sign-in
    // then ends as cancelled, and nothing of the gone client is touched.
    void clientGoneBeforeTheAnswer_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("whileStoring");
        QTest::newRow("answer still arriving") << "signIn" << false;
        QTest::newRow("cookies being stored") << "loginAndConfigure" << true;
    }
    void clientGoneBeforeTheAnswer()
    {
        QFETCH(QString, operation);
        QFETCH(bool, whileStoring);
        FakePlatform platform;
        FakeConsole console;
        // Trickle spreads the answer out in small delays, so the client can be destroyed while it
        // is still arriving. In the other row the answer comes whole, because the pause is wanted
        // later, in the store.
        console.script(signInPath,
            { 200, { "Content-Type: application/json", "Set-Cookie: sid=abc; Path=/" }, signedIn,
                whileStoring ? ScriptedAnswer::Delivery::Whole : ScriptedAnswer::Delivery::Trickle,
                std::chrono::milliseconds(5) });
        console.script(nodeGroupPath, ScriptedAnswer::json(200, R"({"id":1,"token":"节点-token"})"));
        // Keeps the write of the cookies pending until release(), which holds the flow between the
        // sign-in and the node group request.
        if (whileStoring)
            platform.credentials->hold();
        // Held by pointer so that the client can be destroyed in the middle of the test while the
        // task is still suspended.
        auto api = std::make_unique<ApiService>(console.url());
        // The task starts running at the call and is kept, not awaited, so the event loop turned
        // by the QTRY macros below can move it forward.
        QCoro::Task<> signingIn = run(*api, operation);
        QTRY_COMPARE(console.requestsTo(signInPath).size(), 1);
        // The answer was read and its cookies taken: the store now holds the sign-in.
        if (whileStoring)
            QTRY_VERIFY(!ApiServiceProbe::cookies(*api).isEmpty());
        // The order matters: the client goes first and the store is released afterwards, so the
        // suspended sign-in resumes when its client no longer exists.
        api.reset();
        platform.credentials->release();

        // A cancelled request is reported as a network error with its own text, so the caller need
        // not handle another kind of exception.
        const Outcome outcome = outcomeOf(std::move(signingIn));
        QCOMPARE(outcome.kind, QStringLiteral("network"));
        QCOMPARE(outcome.text, QStringLiteral("请求已取消"));
        // In the storing row the sign-in itself had succeeded; this shows that the flow did not go
        // on to its second request.
        QCOMPARE(console.requestsTo(nodeGroupPath).size(), 0);
        QVERIFY(!platform.credentials->values.contains(QStringLiteral("token")));
    }

    void refusedConnectionIsNetworkError_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("site config") << "getSiteConfig";
        QTest::newRow("sign-in") << "signIn";
        QTest::newRow("local node group") << "getOrCreateLocalNodeGroup";
    }
    void refusedConnectionIsNetworkError()
    {
        QFETCH(QString, operation);
        FakePlatform platform;
        QTcpServer closed;
        // Port 0 lets the system choose a free port. Closing the listener again leaves a port on
        // which a connection is refused at once, without waiting for a timeout.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        ApiService api(QStringLiteral("http://127.0.0.1:%1").arg(port));

        const Outcome outcome = outcomeOf(run(api, operation));
        QCOMPARE(outcome.kind, QStringLiteral("network"));
        QVERIFY2(outcome.text.startsWith(QStringLiteral("无法连接到控制台：")), qPrintable(outcome.text));
        // The reason after the prefix comes from below the client and may differ between systems,
        // so the test asks just that there is one.
        QVERIFY(outcome.text.size() > QStringLiteral("无法连接到控制台：").size());
    }
};

QTEST_GUILESS_MAIN(TestApiServiceRequests)
#include "tst_api_service_requests.moc"
