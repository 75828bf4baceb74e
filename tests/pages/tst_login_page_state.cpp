// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "fake_console.h"
#include "fake_stores.h"
#include "hostile_pictures.h"
#include "login_console.h"
#include "peak_memory.h"
#include "tick_gaps.h"
#include "watched_path.h"

#include "console/api_service.h"
#include "pages/login_page_state.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

namespace {

// Tests the state object behind a login page against a scripted console: branding and logo choice,
// input checks, sign-in, registration, one-time codes with their countdown, and closing the page
// while a request is out. The helpers build logo bodies, from plain drawings to ones that are
// costly to decode, and the tables pair them with the expected outcome. A typical test scripts the
// console's answers, makes a page state, fills its properties, runs one of its coroutines to the
// end, then compares the state with the requests the console recorded. Scripts must be in place
// before the coroutine starts.
const QByteArray logoSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" "
                           "height=\"10\" fill=\"red\"/></svg>";

Json bodyOf(const RecordedRequest &request)
{
    return Json::parse(request.body.toStdString());
}

ScriptedAnswer logoAnswer(QByteArray body, int status = 200)
{
    // A type that says SVG whatever the body is: the bytes decide, not the label.
    return ScriptedAnswer { status, { "Content-Type: image/svg+xml" }, std::move(body) };
}

using HostilePictures::svgAround;

// The address goes into the attribute unescaped, so it must already be valid between double quotes
// in XML; base64 data and plain paths are.
QByteArray svgWithImage(const QByteArray &href)
{
    return svgAround("<image xlink:href=\"" + href + "\" width=\"8\" height=\"8\"/>");
}

// The body with the local file's path in place of "@LOCAL@", also inside the
// base64 of an embedded SVG.
QByteArray withLocalPath(QByteArray body, const QString &path)
{
    // Base64 text cannot be patched in the middle, since a path of another length shifts
    // everything after it. So the whole encoded document is swapped for a newly encoded one, which
    // works only for rows that embed exactly svgWithImage("@LOCAL@").
    const QByteArray marker = svgWithImage("@LOCAL@").toBase64();
    body.replace(marker, svgWithImage(path.toUtf8()).toBase64());
    // Plain occurrences are replaced here. "@" is not in the base64 alphabet, so this search
    // cannot hit encoded text and the line above has to handle that case.
    return body.replace("@LOCAL@", path.toUtf8());
}

// Makes a real 16 by 16 raster by letting Qt encode it, so the format must be one that Qt's image
// plugins can write. The buffer writes straight into the returned byte array.
QByteArray encoded(const QColor &colour, const char *format)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// An embedded PNG's address as QtSvg would take it for a file name: "DATA:" is
// not "data:" to it.
QString relativeDataPath()
{
    // The result holds slashes, at least the one in "image/png", so as a file name it has folders
    // in it. It must come out the same on each call: one call puts it into the logo and others
    // create the file it would name.
    return QStringLiteral("DATA:image/png;base64,")
        + QString::fromLatin1(HostilePictures::flatPng(1, 0xFFDC2626).toBase64());
}

// The bodies that took the app down when it decoded logos itself, as rows of the
// logo table: each must end in the placeholder.
void addHostileRows()
{
    using namespace HostilePictures;
    // By default a row needs no local file and expects one fetch. A fetch followed by the
    // placeholder means that the body was refused, while zero means that the address itself was.
    const auto row = [](const char *name, const QString &path, const ScriptedAnswer &answer, const char *local = "",
                         int fetches = 1) {
        QTest::newRow(name) << path << answer << QString::fromLatin1(local) << QStringLiteral("placeholder") << fetches;
    };
    // One GIF serves two rows: alone, and embedded 32 times in a single SVG, where the load comes
    // from the number of images as well as from the size of each.
    const QByteArray bigScreen = gifWithScreen(5792);
    row("PNG text chunks inflating to megabytes", "/logo.png", logoAnswer(pngWithTextChunks(133, 1036827)));
    row("GIF screen larger than its frame", "/logo.gif", logoAnswer(bigScreen));
    row("SVG of many large-screen GIFs", "/logo.svg",
        logoAnswer(svgOfImages("data:image/gif;base64," + bigScreen.toBase64(), 32)));
    row("uses of uses", "/logo.svg", logoAnswer(svgUseFanOut(56, 4)));
    // What this Qt's renderer spends the most on: it expands three levels of uses.
    row("uses of uses, 250 by three levels", "/logo.svg", logoAnswer(svgUseFanOut(250, 3)));
    row("JPEG scan repeated", "/logo.jpg", logoAnswer(jpegWithRepeatedScan(2048, 1022715)));
    // The drawing names the path from relativeDataPath, and "relative" makes logoDecision put a
    // watched PNG at that same path under the working folder. A renderer that takes the address
    // for a file name would therefore find a file, and the watch would tell.
    row("embedded image in capitals names a file", "/logo.svg",
        logoAnswer(svgOfImages(relativeDataPath().toLatin1(), 1)), "relative");
    // Sixteen bytes a span times 60000 is 960000 bytes, less than the one mebibyte of padding in
    // the "larger than a logo can be" row. The body is thus meant to be refused for its cost, not
    // its length. The empty spans below come to 480000 bytes and the text area to 921600.
    row("many text spans", "/logo.svg",
        logoAnswer(svgAround("<text>" + QByteArray("<tspan>x</tspan>").repeated(60000) + "</text>")));
    row("empty text spans", "/logo.svg",
        logoAnswer(svgAround("<text>" + QByteArray("<tspan/>").repeated(60000) + "</text>")));
    row("text area of 900 KB", "/logo.svg",
        logoAnswer(svgAround("<textArea width=\"8\" height=\"8\">" + QByteArray(900 * 1024, 'x') + "</textArea>")));
    row("16-bit PNG of 4096 a side", "/logo.png", logoAnswer(sixteenBitPng(4096)));
    // The rule sits in a child of the style element, so a check that reads just the element's
    // direct text would not see the import.
    row("style sheet inside a child of style", "/logo.svg",
        logoAnswer(svgAround("<style><desc>@import url(x.css); .a{fill:blue}</desc></style>"
                             "<rect class=\"a\" width=\"8\" height=\"8\"/>")));
    // The drawing is valid and followed by 4096 spaces. At 20 ms a byte the spaces alone would
    // need about 82 seconds, far past the 1.5 second deadline that logoDecision sets, so the row
    // ends by the deadline on the whole transfer although bytes keep arriving.
    row("body a byte at a time", "/logo.svg",
        ScriptedAnswer { 200, {}, QByteArray(logoSvg).append(QByteArray(4096, ' ')), ScriptedAnswer::Delivery::Trickle,
            std::chrono::milliseconds(20) });
    // Answered with a challenge, should a request go out.
    row("user name and password in the address", "http://admin:hunter2@@CONSOLE@/logo.png",
        ScriptedAnswer { 401, { "WWW-Authenticate: Basic realm=\"lan\"" }, {} }, "", 0);
}

}

// Qt Test runs the private slots as tests, once for each row where a slot of the same name ending
// in _data fills a table. The console fixture is the shared member; page states are locals of a
// test, so they are gone before cleanup unloads the fixture they point to.
class TestLoginPageState : public QObject
{
    Q_OBJECT

    LoginConsole _login;

    // Needs a loaded fixture, because the page gets a raw pointer to the fixture's service. A test
    // that wants another service calls setApiService again afterwards, and must declare that
    // service before the state so that it lives longer.
    std::unique_ptr<LoginPageState> makeState()
    {
        auto state = std::make_unique<LoginPageState>();
        state->setApiService(_login.api.get());
        // Connects the page's success callback to _login.successes, the counter the tests compare
        // with.
        _login.countSuccesses(*state);
        return state;
    }
    // Runs one way in by name, so that a table can name it: "signIn" (either mode),
    // "send" or "otp".
    static QCoro::Task<> run(LoginPageState &state, const QString &action)
    {
        if (action == u"send")
            return state._sendOtp();
        if (action == u"otp")
            return state._submitOtp();
        // Every other name ends here, so "password" and "register" in the tables run the same
        // coroutine as "signIn". The name does not choose the mode: a test that wants registration
        // must call toggleRegister first.
        return state._submitPassword();
    }
    // Overwrites the e-mail field and waits for the answer, but checks nothing, so it serves
    // failed sends as well. Tests that need another address must set it after this call.
    static void sendCode(LoginPageState &state)
    {
        state.setProperty("email", QStringLiteral("a@example.com"));
        awaitTask(state._sendOtp());
    }

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, and for a table before and
    // after each row, so rows do not inherit one another's scripted console.
    void init() { _login.load(); }
    void cleanup() { _login.unload(); }

    void defaultsUntilAndUnlessConfigured_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The body is valid and differs from the defaults in both name and registration, so using
        // it despite the 500 would show up in two of the checks.
        QTest::newRow("error status") << 500 << QByteArray(R"({"SITE_NAME":"x","ALLOW_REGISTER":false})");
        QTest::newRow("not an object") << 200 << QByteArray(R"(["SITE_NAME"])");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
    }
    void defaultsUntilAndUnlessConfigured()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        _login.console->script(sitePath, ScriptedAnswer::json(status, body));
        auto state = makeState();
        // Run before and after the load: a page that has not heard from the console and one that
        // got an unusable answer must look the same.
        const auto checkDefaults = [&] {
            QCOMPARE(state->logoMode(), QStringLiteral("placeholder"));
            QCOMPARE(state->siteName(), QStringLiteral("Vantrel"));
            QCOMPARE(state->subtitle(), QStringLiteral("登录以继续"));
            QCOMPARE(state->notice(), QString());
            QVERIFY(state->allowRegister());
        };
        checkDefaults();
        awaitTask(state->_loadSiteConfig());
        // Proves that the request went out, so the second round of checks is about a rejected
        // answer and not about a load that never happened.
        QCOMPARE(_login.console->requestsTo(sitePath).size(), 1);
        checkDefaults();
        // A failed site configuration is not the user's concern: the page keeps its defaults and
        // the error box stays empty.
        QCOMPARE(state->error(), QString());
    }

    // Registration is allowed by default, yet the text "TRUE" in capitals turns it off here. An
    // answer that holds the key is thus judged by its exact value, unlike one that could not be
    // used at all.
    void configuredBranding()
    {
        _login.console->script(sitePath,
            ScriptedAnswer::json(200,
                R"({"SITE_NAME":"节点站","SITE_DESCRIPTION":"内部网络","NOTICE":"今晚维护","ALLOW_REGISTER":"TRUE"})"));
        auto state = makeState();
        QSignalSpy changed(state.get(), &LoginPageState::changed);
        awaitTask(state->_loadSiteConfig());
        // At least one signal, not an exact number: the load may report more than one step, and
        // the page only needs to be told to read its values again.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(state->siteName(), QStringLiteral("节点站"));
        QCOMPARE(state->subtitle(), QStringLiteral("内部网络"));
        QCOMPARE(state->notice(), QStringLiteral("今晚维护"));
        QVERIFY(!state->allowRegister());
    }

    // With no description configured the subtitle depends on the mode. The last step selects the
    // code tab while register mode is still on, so it also shows that the tab takes precedence
    // over that mode.
    void subtitleFollowsTheMode()
    {
        auto state = makeState();
        QCOMPARE(state->subtitle(), QStringLiteral("登录以继续"));
        state->toggleRegister();
        QCOMPARE(state->subtitle(), QStringLiteral("创建账户"));
        state->selectTab(QStringLiteral("otp"));
        QCOMPARE(state->subtitle(), QStringLiteral("验证码登录"));
    }

    // Each row gives a logo address, the console's answer to it, the mode the page must end in and
    // the number of requests for the logo. The mode is "svg" or "image" for a usable logo and
    // "placeholder" for everything else; no row ends in an error.
    void logoDecision_data()
    {
        QTest::addColumn<QString>("logoPath"); // appended to the console's URL unless it has a scheme
        QTest::addColumn<ScriptedAnswer>("answer"); // "@LOCAL@" in its body: the local file's path
        // "png" or "fifo": a local file the logo must not open; "relative": a PNG at the
        // path "@LOCAL@" names, made in the working folder
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("fetches");
        const QByteArray png = encoded(Qt::blue, "png");
        const QByteArray jpeg = encoded(Qt::blue, "jpeg");
        const QByteArray html("<html><body>not here</body></html>");
        QTest::newRow("no URL") << QString() << logoAnswer(logoSvg) << ""
                                << "placeholder" << 0;
        QTest::newRow("svg") << "/logo.svg" << logoAnswer(logoSvg) << ""
                             << "svg" << 1;
        QTest::newRow("SVG in capitals is drawn by its bytes") << "/logo.SVG" << logoAnswer(logoSvg) << ""
                                                               << "svg" << 1;
        QTest::newRow("png") << "/logo.png" << logoAnswer(png) << ""
                             << "image" << 1;
        // The query string is part of the path the console is scripted with, so the row also
        // checks that it is sent along.
        QTest::newRow("jpeg") << "/photo.jpg?v=2" << logoAnswer(jpeg) << ""
                              << "image" << 1;
        // The address ends in .svg and logoAnswer labels the body as SVG, yet the bytes are a PNG.
        // Only a decision made from the bytes gives "image".
        QTest::newRow("png behind an svg address") << "/logo.svg" << logoAnswer(png) << ""
                                                   << "image" << 1;
        QTest::newRow("clean SVG behind a png address") << "/logo.png" << logoAnswer(logoSvg) << ""
                                                        << "svg" << 1;
        // Goes out as "/my%20logo.png", which is also the path that logoDecision scripts.
        QTest::newRow("address with a space") << "/my logo.png" << logoAnswer(png) << ""
                                              << "image" << 1;
        // The counterpart of the refusals below: a raster embedded as a data address is allowed,
        // so refusing every drawing with an image element would fail here.
        QTest::newRow("svg with an embedded png")
            << "/logo.svg" << logoAnswer(svgWithImage("data:image/png;base64," + png.toBase64())) << ""
            << "svg" << 1;
        QTest::newRow("HTML answered with 200") << "/logo.svg" << logoAnswer(html) << ""
                                                << "placeholder" << 1;
        QTest::newRow("HTML behind a png address") << "/logo.png" << logoAnswer(html) << ""
                                                   << "placeholder" << 1;
        QTest::newRow("not 200") << "/logo.svg" << logoAnswer(logoSvg, 404) << ""
                                 << "placeholder" << 1;
        // A good drawing with another success code: only 200 counts, not the whole 2xx range.
        QTest::newRow("201 is not 200") << "/logo.svg" << logoAnswer(logoSvg, 201) << ""
                                        << "placeholder" << 1;
        QTest::newRow("cannot be drawn") << "/logo.svg" << logoAnswer("<svg><<<") << ""
                                         << "placeholder" << 1;
        QTest::newRow("names a local file by URL")
            << "/logo.svg" << logoAnswer(svgWithImage("file:///etc/hostname")) << ""
            << "placeholder" << 1;
        QTest::newRow("names a local file by path") << "/logo.svg" << logoAnswer(svgWithImage("@LOCAL@")) << "png"
                                                    << "placeholder" << 1;
        // The prefix is bound to the SVG namespace, so to an XML parser this is the same image
        // element. A plain text search for the unprefixed tag would miss it.
        QTest::newRow("local file behind a namespace prefix")
            << "/logo.svg"
            << logoAnswer(svgAround("<s:image xmlns:s=\"http://www.w3.org/2000/svg\" xlink:href=\"@LOCAL@\" "
                                    "width=\"8\" height=\"8\"/>"))
            << "png"
            << "placeholder" << 1;
        // XML allows ">" inside a quoted attribute value. A scanner that ends the tag at the first
        // ">" would stop before the address and find nothing wrong.
        QTest::newRow("local file after a > in an attribute")
            << "/logo.svg"
            << logoAnswer(svgAround("<image class=\">\" xlink:href=\"@LOCAL@\" width=\"8\" height=\"8\"/>")) << "png"
            << "placeholder" << 1;
        // The inner document must stay exactly svgWithImage("@LOCAL@"), because withLocalPath
        // looks for the base64 of just that text.
        QTest::newRow("local file in an embedded SVG")
            << "/logo.svg"
            << logoAnswer(svgWithImage("data:image/svg+xml;base64," + svgWithImage("@LOCAL@").toBase64())) << "png"
            << "placeholder" << 1;
        // The label says PNG but the content is another SVG, so trusting the label of embedded
        // data would let the inner file name through.
        QTest::newRow("embedded SVG labelled png")
            << "/logo.svg" << logoAnswer(svgWithImage("data:image/png;base64," + svgWithImage("@LOCAL@").toBase64()))
            << "png"
            << "placeholder" << 1;
        QTest::newRow("local file behind a png address") << "/logo.png" << logoAnswer(svgWithImage("@LOCAL@")) << "png"
                                                         << "placeholder" << 1;
        // Opening a FIFO for reading blocks until someone writes to it, so a renderer that
        // followed this path could hang, where an ordinary file would merely be read.
        QTest::newRow("local FIFO behind a namespace prefix")
            << "/logo.svg"
            << logoAnswer(svgAround("<s:image xmlns:s=\"http://www.w3.org/2000/svg\" xlink:href=\"@LOCAL@\" "
                                    "width=\"8\" height=\"8\"/>"))
            << "fifo"
            << "placeholder" << 1;
        // logoDecision scripts a good drawing at the target, so following the redirect would give
        // "svg" and one request more than the row allows.
        QTest::newRow("redirect to a good logo")
            << "/logo.svg" << ScriptedAnswer { 302, { "Location: /good.svg" }, {} } << ""
            << "placeholder" << 1;
        // A valid drawing followed by one mebibyte of spaces. Nothing but its size speaks against
        // it.
        QTest::newRow("larger than a logo can be")
            << "/logo.svg" << logoAnswer(QByteArray(logoSvg).append(QByteArray(1024 * 1024, ' '))) << ""
            << "placeholder" << 1;
        // Six bytes is the length of the closing svg tag: the drawing is left open at its end, and
        // the answer goes on without one.
        QTest::newRow("endless chunked body")
            << "/logo.svg" << ScriptedAnswer::endlessChunked(svgAround({}).chopped(6)) << ""
            << "placeholder" << 1;
        addHostileRows();
        // Nothing is expected to listen on port 1. The attempt does not reach the scripted
        // console, so the count stays at zero although the page does try.
        QTest::newRow("request fails") << "http://127.0.0.1:1/logo.svg" << ScriptedAnswer {} << ""
                                       << "placeholder" << 0;
        QTest::newRow("file scheme") << "file:///etc/logo.svg" << ScriptedAnswer {} << ""
                                     << "placeholder" << 0;
        QTest::newRow("qrc scheme") << "qrc:/logo.svg" << ScriptedAnswer {} << ""
                                    << "placeholder" << 0;
        QTest::newRow("file raster") << "file:///etc/logo.png" << ScriptedAnswer {} << ""
                                     << "placeholder" << 0;
        QTest::newRow("relative") << "logo.svg" << ScriptedAnswer {} << ""
                                  << "placeholder" << 0;
    }
    // Runs one row through the whole path: the site configuration names the logo, and loading the
    // configuration also fetches and judges it. Besides the mode, it checks time, responsiveness,
    // memory, the requests sent and that no local file was opened.
    void logoDecision()
    {
        QFETCH(QString, logoPath);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, local);
        QFETCH(QString, mode);
        QFETCH(int, fetches);
        QTemporaryDir dir;
        // Declared after the folder and before the guard, as locals die in reverse: first the
        // working folder is restored, then the watched file goes, and last the temporary folder is
        // removed.
        std::unique_ptr<WatchedPath> file;
        const QString workingFolder = QDir::currentPath();
        if (local == u"relative") {
            // Where a renderer that took the address for a file name would look.
            QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(relativeDataPath())).path()));
            QVERIFY(QDir::setCurrent(dir.path()));
            // This body needs no replacing, since it already holds the relative name. Changing the
            // working folder is what makes that name lead to the watched file.
            file = std::make_unique<WatchedPath>(dir.filePath(relativeDataPath()), WatchedPath::Kind::Png);
        } else if (!local.isEmpty()) {
            file = std::make_unique<WatchedPath>(dir.filePath(QStringLiteral("logo.png")),
                local == u"fifo" ? WatchedPath::Kind::Fifo : WatchedPath::Kind::Png);
            answer.body = withLocalPath(answer.body, file->path());
        }
        const auto backHome = qScopeGuard([&] { QDir::setCurrent(workingFolder); });
        // Three forms of address: a leading slash is appended to the console's URL, "@CONSOLE@"
        // becomes the console's host and port, and other text stays as it is. In the row with a
        // user name, the "@" before the marker remains as the separator in front of the host.
        const QString url = logoPath.startsWith(u'/')
            ? _login.console->url() + logoPath
            : QString(logoPath).replace(QStringLiteral("@CONSOLE@"), QUrl(_login.console->url()).authority());
        // The port tells whether the address leads to the scripted console. File, qrc, relative
        // and empty addresses have no port and give -1, and the failing request uses port 1, so
        // none of them is scripted or counted.
        const bool onConsole = QUrl(url).port() == QUrl(_login.console->url()).port();
        // The path as it goes out: the address is read tolerantly, a space sent as %20.
        const QByteArray requested
            = QUrl(url, QUrl::TolerantMode).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        if (onConsole) {
            _login.console->script(requested, answer);
            _login.console->script("/good.svg", logoAnswer(logoSvg));
        }
        // An empty address is sent as JSON null instead of an empty string, so the "no URL" row
        // covers a key that is present without a value.
        _login.console->script(sitePath,
            ScriptedAnswer::json(200,
                QByteArray::fromStdString(
                    Json { { "LOGO_URL", url.isEmpty() ? Json() : Json(url.toStdString()) } }.dump())));

        auto state = makeState();
        // A body sent a byte at a time meets the whole-transfer deadline within the row.
        state->_logoDeadline = std::chrono::milliseconds(1500);
        // Both meters start after the scripts and the page are set up, so that preparing the row
        // counts neither as growth nor as a stall.
        const PeakMemory memory;
        const TickGaps ticks;
        QElapsedTimer clock;
        clock.start();
        awaitTask(state->_loadSiteConfig());
        // Whatever the body did to a decoder, the app decided soon, stayed responsive
        // and small: the decoding happened elsewhere.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(ticks.longestMs() < TickGaps::responsiveMs(500), qPrintable(QString::number(ticks.longestMs())));
#if !defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps freed memory resident in its quarantine: growth means
        // nothing in that build.
        QVERIFY2(memory.growth() < 16 * 1024 * 1024, qPrintable(QString::number(memory.growth())));
#endif
        QCOMPARE(state->logoMode(), mode);
        QCOMPARE(onConsole ? _login.console->requestsTo(requested).size() : 0, fetches);
        // Nothing else was fetched: no redirect followed, no second try.
        QCOMPARE(_login.console->requests().size(), 1 + fetches);
        // The logo object must agree with the mode: SVG only for "svg", null only for
        // "placeholder", and so neither of the two for "image".
        QCOMPARE(state->logo().isSvg(), mode == u"svg");
        QCOMPARE(state->logo().isNull(), mode == u"placeholder");
        if (file)
            QCOMPARE(file->whyOpened(), QString());
        // An endless answer was cut off near the cap, not read on and on.
        QVERIFY2(_login.console->streamedBytes() < 8 * 1024 * 1024,
            qPrintable(QString::number(_login.console->streamedBytes())));
        // Covers the configuration request too, and above all the row whose address holds a user
        // name and password: these must not reach the console in any request.
        for (const RecordedRequest &request : _login.console->requests())
            QVERIFY(!request.hasHeader("Authorization"));
        if (fetches > 0) {
            const RecordedRequest fetch = _login.console->requestsTo(requested).first();
            QCOMPARE(fetch.method, QByteArray("GET"));
            QVERIFY(!fetch.hasHeader("Cookie"));
        }
    }

    // The logo must not be the one part of a screen served over https that a
    // network in between can swap: plain http is refused then, not even fetched.
    void plainHttpLogoOnlyUnderPlainHttpConsole_data()
    {
        QTest::addColumn<bool>("secureConsole");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("fetches");
        QTest::newRow("https console") << true << "placeholder" << 0;
        QTest::newRow("http console") << false << "svg" << 1;
    }
    void plainHttpLogoOnlyUnderPlainHttpConsole()
    {
        QFETCH(bool, secureConsole);
        QFETCH(QString, mode);
        QFETCH(int, fetches);
        _login.console->script("/logo.svg", logoAnswer(logoSvg));
        // Lends the page an https base address. It is declared before the state, so it outlives
        // the page that points to it.
        ApiService secure(QStringLiteral("https://console.example"));
        auto state = makeState();
        if (secureConsole)
            state->setApiService(&secure);
        // Sets the configuration by hand and calls _loadLogo directly, since the https console
        // cannot be asked for it. The logo itself lies on the scripted plain http console, so a
        // fetch would be recorded.
        state->_siteConfig = SiteConfig(Json { { "LOGO_URL", (_login.console->url() + "/logo.svg").toStdString() } });
        awaitTask(state->_loadLogo());
        QCOMPARE(state->logoMode(), mode);
        QCOMPARE(_login.console->requestsTo("/logo.svg").size(), fetches);
    }

    void svgLogoIsEmptyWhileFetching()
    {
        _login.console->script("/logo.svg", ScriptedAnswer { 200, {}, logoSvg });
        _login.console->script(sitePath,
            ScriptedAnswer::json(200,
                QByteArray::fromStdString(
                    Json { { "LOGO_URL", (_login.console->url() + "/logo.svg").toStdString() } }.dump())));
        auto state = makeState();
        state->_siteConfig = SiteConfig(Json { { "LOGO_URL", (_login.console->url() + "/logo.svg").toStdString() } });
        // Once a logo address is known but not yet answered, the mode is "pending" and no longer
        // the "placeholder" of an unconfigured page. The placeholder therefore does not flash up
        // before the real logo.
        QCOMPARE(state->logoMode(), QStringLiteral("pending"));
        awaitTask(state->_loadLogo());
        QCOMPARE(state->logoMode(), QStringLiteral("svg"));
    }

    void inputChecks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("registering");
        // inputChecks reads these by position, so each row needs all four entries, blank or not.
        QTest::addColumn<QStringList>("fields"); // email, password, name, code
        QTest::addColumn<QString>("error");
        // U+3000, the full-width space of East Asian input methods. Fields made only of such
        // spaces must count as empty, just like ordinary spaces and tabs.
        const QString ideographic = QStringLiteral("\u3000");
        QTest::newRow("sign-in without e-mail")
            << "password" << false << QStringList { "", "pw", "", "" } << "请填写所有必填项";
        QTest::newRow("sign-in without password")
            << "password" << false << QStringList { "a@b.c", "", "", "" } << "请填写所有必填项";
        QTest::newRow("password of spaces")
            << "password" << false << QStringList { "a@b.c", "   \t", "", "" } << "请填写所有必填项";
        QTest::newRow("e-mail of ideographic spaces")
            << "signIn" << false << QStringList { ideographic + ideographic, "pw", "", "" } << "请填写所有必填项";
        QTest::newRow("register without name")
            << "password" << true << QStringList { "a@b.c", "pw", " " + ideographic, "" } << "请输入姓名";
        // The name is blank here as well, yet the general message is expected: the password is
        // checked before the name, and the first failed check decides the text.
        QTest::newRow("register without password")
            << "password" << true << QStringList { "a@b.c", "", "", "" } << "请填写所有必填项";
        QTest::newRow("code without e-mail")
            << "send" << false << QStringList { ideographic, "", "", "" } << "请输入邮箱";
        QTest::newRow("code sign-in without code")
            << "otp" << false << QStringList { "a@b.c", "", "", " " } << "请填写邮箱和验证码";
        QTest::newRow("code sign-in without e-mail")
            << "otp" << false << QStringList { "", "", "", "123456" } << "请填写邮箱和验证码";
    }
    void inputChecks()
    {
        QFETCH(QString, action);
        QFETCH(bool, registering);
        QFETCH(QStringList, fields);
        QFETCH(QString, error);
        // The console would accept everything, so input that slips past a check leads to recorded
        // requests or a counted success and does not fail for some other reason.
        _login.scriptSuccess();
        auto state = makeState();
        if (registering)
            state->toggleRegister();
        state->setProperty("email", fields[0]);
        state->setProperty("password", fields[1]);
        state->setProperty("name", fields[2]);
        state->setProperty("otp", fields[3]);
        // Created after the fields and the mode are set, so the single signal counted below comes
        // from the action alone.
        QSignalSpy changed(state.get(), &LoginPageState::changed);
        awaitTask(run(*state, action));
        QCOMPARE(state->error(), error);
        QVERIFY(!state->loading());
        // One signal for the error text. A page that switched its loading state on and off around
        // the check would send more.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(_login.console->requests().size(), 0);
        QCOMPARE(_login.successes, 0);
        // A failed check clears no field.
        QCOMPARE(state->property("password").toString(), fields[1]);
    }

    // Expected bodies hold the fields without outer white space, with inner spaces kept: "p w" and
    // "12 34" stay as typed. Each body also lists the exact keys, so a sign-in that sent a name
    // would fail.
    void sentTextsAreTrimmed_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("sign-in") << "signIn" << signInPath << QByteArray(R"({"email":"a@b.c","password":"p w"})");
        QTest::newRow("register") << "register" << signUpPath
                                  << QByteArray(R"({"email":"a@b.c","password":"p w","name":"小 明"})");
        QTest::newRow("send code") << "send" << sendOtpPath << QByteArray(R"({"email":"a@b.c","type":"sign-in"})");
        QTest::newRow("code sign-in") << "otp" << otpSignInPath << QByteArray(R"({"email":"a@b.c","otp":"12 34"})");
    }
    void sentTextsAreTrimmed()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, expected);
        _login.scriptSuccess();
        auto state = makeState();
        // The blanks around the values mix ordinary spaces, tabs and line ends with U+3000 and
        // U+2003, so stripping ASCII blanks alone would not be enough. The password is trimmed
        // like the other fields.
        state->setProperty("email", QStringLiteral(" \u3000a@b.c\t"));
        state->setProperty("password", QStringLiteral("\u3000 p w \n"));
        state->setProperty("name", QStringLiteral("\u2003小 明\u3000"));
        state->setProperty("otp", QStringLiteral("\u300012 34 "));
        if (action == u"register")
            state->toggleRegister();
        awaitTask(run(*state, action));
        QCOMPARE(state->error(), QString());
        QCOMPARE(_login.console->requestsTo(path).size(), 1);
        // Both sides are parsed and written out again, so spacing in the JSON text makes no
        // difference.
        QCOMPARE(bodyOf(_login.console->requestsTo(path).first()).dump(), Json::parse(expected.toStdString()).dump());
    }

    void successCallsBackOnceAndEndsLoading_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("sign-in") << "signIn";
        QTest::newRow("register") << "register";
        QTest::newRow("code sign-in") << "otp";
    }
    void successCallsBackOnceAndEndsLoading()
    {
        QFETCH(QString, action);
        _login.scriptSuccess();
        auto state = makeState();
        state->setProperty("email", QStringLiteral("a@b.c"));
        state->setProperty("password", QStringLiteral("pw"));
        state->setProperty("name", QStringLiteral("n"));
        state->setProperty("otp", QStringLiteral("123456"));
        if (action == u"register")
            state->toggleRegister();
        // A QCoro task starts running when it is called, up to its first wait. The request is
        // therefore under way here, and the busy state can be checked before awaitTask lets the
        // answer in.
        auto running = run(*state, action);
        QVERIFY(state->loading());
        QVERIFY(!state->canSend());
        QVERIFY(!state->canSubmitOtp());
        awaitTask(std::move(running));
        QCOMPARE(_login.successes, 1);
        QVERIFY(!state->loading());
        QCOMPARE(state->error(), QString());
        // Success means more than the callback: the token must have reached the credential store
        // too.
        QCOMPARE(_login.platform->credentials->values.value("token"), QStringLiteral("agent-token"));
    }

    void failureShownInErrorBox_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("console message") << "signIn" << signInPath << 401 << QByteArray(R"({"message":"密码错误"})")
                                         << "密码错误";
        QTest::newRow("fixed text with status") << "signIn" << signInPath << 500 << QByteArray() << "登录失败 (500)";
        QTest::newRow("send refused") << "send" << sendOtpPath << 429 << QByteArray(R"({"message":"请稍后再试"})")
                                      << "请稍后再试";
        QTest::newRow("code refused") << "otp" << otpSignInPath << 400 << QByteArray(R"({"message":"验证码无效"})")
                                      << "验证码无效";
        // This step is answered after the sign-in itself went through. Its refusal must still
        // leave the user on the form, with an error and no success counted.
        QTest::newRow("node group refused")
            << "signIn" << nodeGroupPath << 403 << QByteArray() << "创建本地节点组失败 (403)";
        // Never the console's message with replacement characters in it.
        QTest::newRow("refusal not UTF-8")
            << "signIn" << signInPath << 401 << QByteArray("{\"message\":\"\xe5\xaf\x86\xe7\xa0\x81\xff\"}")
            << "控制台对“登录”请求的响应不是有效的 UTF-8 文本";
    }
    void failureShownInErrorBox()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        _login.scriptSuccess();
        // Comes after scriptSuccess, so that just the row's path fails and the steps before it
        // still work.
        _login.console->script(path, ScriptedAnswer::json(status, body));
        auto state = makeState();
        state->setProperty("email", QStringLiteral("a@b.c"));
        state->setProperty("password", QStringLiteral("pw"));
        state->setProperty("otp", QStringLiteral("1"));
        awaitTask(run(*state, action));
        QCOMPARE(state->error(), error);
        QVERIFY(!state->loading());
        QCOMPARE(_login.successes, 0);
        // The input survives a failure, so the user can correct one field and try again without
        // typing everything anew.
        QCOMPARE(state->property("email").toString(), QStringLiteral("a@b.c"));
        QCOMPARE(state->property("password").toString(), QStringLiteral("pw"));
        QVERIFY(!state->otpSent());
    }

    // The expected text comes from making the same call on the service directly and catching its
    // exception. That keeps the test free of the exact wording, which may depend on the platform.
    void otherFailureShowsItsOwnText()
    {
        // Nothing listens on port 1: the connection is refused.
        ApiService api(QStringLiteral("http://127.0.0.1:1"));
        auto state = makeState();
        state->setApiService(&api);
        state->setProperty("email", QStringLiteral("a@b.c"));
        state->setProperty("password", QStringLiteral("pw"));
        QString expected;
        try {
            awaitTask(api.loginAndConfigure(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        } catch (const std::exception &e) {
            expected = QString::fromUtf8(e.what());
        }
        // Without this, a call that threw nothing would leave both texts empty and the comparison
        // would pass without proving anything.
        QVERIFY(!expected.isEmpty());
        awaitTask(state->_submitPassword());
        QCOMPARE(state->error(), expected);
    }

    // A keychain that refuses the token (none on this machine, or locked) keeps the
    // user signed out with the keychain's own words, and the same form can try again.
    void refusedTokenWriteShownAndRetried()
    {
        _login.scriptSuccess();
        auto state = makeState();
        state->setProperty("email", QStringLiteral("a@b.c"));
        state->setProperty("password", QStringLiteral("pw"));
        _login.platform->credentials->failure = QStringLiteral("写入系统钥匙串失败：没有可用的系统钥匙串");
        awaitTask(state->_submitPassword());
        QCOMPARE(state->error(), QStringLiteral("写入系统钥匙串失败：没有可用的系统钥匙串"));
        QCOMPARE(_login.successes, 0);
        QVERIFY(!state->loading());
        QVERIFY(!_login.platform->credentials->values.contains(QStringLiteral("token")));

        // Only the store is repaired; the fields are not set again. The second attempt works
        // because the first one kept the e-mail and password.
        _login.platform->credentials->failure.clear();
        awaitTask(state->_submitPassword());
        QCOMPARE(state->error(), QString());
        QCOMPARE(_login.successes, 1);
        QCOMPARE(_login.platform->credentials->values.value("token"), QStringLiteral("agent-token"));
    }

    void countdownRunsSixtyTicks()
    {
        _login.scriptSuccess();
        auto state = makeState();
        QVERIFY(!state->canSubmitOtp());
        QCOMPARE(state->sendLabel(), QStringLiteral("发送"));
        sendCode(*state);
        QVERIFY(state->otpSent());
        QVERIFY(state->canSubmitOtp());
        QCOMPARE(state->countdown(), 60);
        QCOMPARE(state->sendLabel(), QStringLiteral("60s"));
        QVERIFY(!state->canSend());
        QVERIFY(state->_timer && state->_timer->isActive());
        // The ticks below are called by hand so the test need not wait a minute, which makes this
        // the one check that they are a second apart.
        QCOMPARE(state->_timer->interval(), 1000);
        // Runs 59 ticks, from 60 down to 1, where sending is still blocked. The sixtieth tick,
        // below the loop, reaches 0 and unlocks it.
        for (int tick = 1; tick < 60; ++tick)
            state->_tick();
        QCOMPARE(state->sendLabel(), QStringLiteral("1s"));
        QVERIFY(!state->canSend());
        state->_tick();
        QCOMPARE(state->countdown(), 0);
        QCOMPARE(state->sendLabel(), QStringLiteral("发送"));
        QVERIFY(state->canSend());
        // The timer is dropped at zero, not left running. The code already sent stays usable, so
        // otpSent must not be reset along with it.
        QVERIFY(!state->_timer);
        QVERIFY(state->otpSent());
    }

    void newSendRestartsTheCountdown()
    {
        _login.scriptSuccess();
        auto state = makeState();
        sendCode(*state);
        // Runs the first countdown out, so that its timer is gone and the second send has to
        // create a new one.
        for (int tick = 0; tick < 60; ++tick)
            state->_tick();
        sendCode(*state);
        QCOMPARE(state->countdown(), 60);
        QVERIFY(state->_timer && state->_timer->isActive());
        QCOMPARE(_login.console->requestsTo(sendOtpPath).size(), 2);
    }

    // A refused send must not start the countdown, or the user would wait a minute before being
    // able to ask again.
    void failedSendLeavesCodeSignInDisabled()
    {
        _login.console->script(sendOtpPath, ScriptedAnswer::json(500, QByteArray()));
        auto state = makeState();
        sendCode(*state);
        QVERIFY(!state->otpSent());
        QVERIFY(!state->canSubmitOtp());
        QCOMPARE(state->countdown(), 0);
        QVERIFY(!state->_timer);
        QCOMPARE(state->error(), QStringLiteral("发送验证码失败 (500)"));
    }

    void tabSwitchKeepsFieldsAndClearsError()
    {
        _login.scriptSuccess();
        auto state = makeState();
        state->toggleRegister();
        sendCode(*state);
        // Emptied on purpose: the failed check puts a text into the error box without any request,
        // giving the tab switch something to clear.
        state->setProperty("password", QString());
        awaitTask(state->_submitPassword());
        QCOMPARE(state->error(), QStringLiteral("请填写所有必填项"));
        state->selectTab(QStringLiteral("otp"));
        QCOMPARE(state->tab(), QStringLiteral("otp"));
        QCOMPARE(state->error(), QString());
        QCOMPARE(state->property("email").toString(), QStringLiteral("a@example.com"));
        // Register mode, the sent code and the countdown belong to the page, not to a tab, so a
        // user who looks at the other tab loses none of them.
        QVERIFY(state->isRegister());
        QVERIFY(state->otpSent());
        QCOMPARE(state->countdown(), 60);
        state->selectTab(QStringLiteral("password"));
        QCOMPARE(state->tab(), QStringLiteral("password"));
    }

    void registerToggleClearsErrorAndWaitsForRequests()
    {
        _login.scriptSuccess();
        auto state = makeState();
        // All fields are empty, so this fails the input check and leaves the error that the toggle
        // must clear.
        awaitTask(state->_submitPassword());
        QVERIFY(!state->error().isEmpty());
        state->toggleRegister();
        QVERIFY(state->isRegister());
        QCOMPARE(state->error(), QString());

        sendCode(*state);
        state->setProperty("email", QStringLiteral("a@b.c"));
        auto running = state->_sendOtp();
        // Register mode is on and a request is running. A toggle that took effect would switch it
        // off, so the unchanged value shows that the call was ignored.
        state->toggleRegister();
        QVERIFY(state->isRegister());
        awaitTask(std::move(running));
    }

    // A sign-in that completes after the page is gone still counts as one success, because the
    // user is signed in by then. Failures, sent codes and the site configuration must end without
    // calling back.
    void closedScreenIgnoresLateAnswers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("successes");
        QTest::newRow("sign-in succeeds") << "signIn" << true << 1;
        QTest::newRow("sign-in fails") << "signIn" << false << 0;
        QTest::newRow("code sign-in succeeds") << "otp" << true << 1;
        QTest::newRow("send succeeds") << "send" << true << 0;
        QTest::newRow("send fails") << "send" << false << 0;
        QTest::newRow("site configuration") << "config" << true << 0;
    }
    void closedScreenIgnoresLateAnswers()
    {
        QFETCH(QString, action);
        QFETCH(bool, succeeds);
        QFETCH(int, successes);
        _login.scriptSuccess();
        if (!succeeds) {
            _login.console->script(signInPath, ScriptedAnswer::json(401, R"({"message":"no"})"));
            _login.console->script(sendOtpPath, ScriptedAnswer::json(401, R"({"message":"no"})"));
        }
        _login.console->script("/logo.svg", ScriptedAnswer { 200, {}, logoSvg });
        _login.console->script(sitePath,
            ScriptedAnswer::json(200,
                QByteArray::fromStdString(
                    Json { { "LOGO_URL", (_login.console->url() + "/logo.svg").toStdString() } }.dump())));
        auto state = makeState();
        state->setProperty("email", QStringLiteral("a@b.c"));
        state->setProperty("password", QStringLiteral("pw"));
        state->setProperty("otp", QStringLiteral("1"));
        // The task is started before the page is destroyed, so its request is already out and the
        // coroutine is waiting when its page disappears.
        QCoro::Task<> running = action == u"config" ? state->_loadSiteConfig() : run(*state, action);
        // From here on the coroutine must notice that its page is gone and leave its members
        // alone. Awaiting it to the end is what exercises that path, even where the expected count
        // is zero.
        state.reset();
        awaitTask(std::move(running));
        QCOMPARE(_login.successes, successes);
    }

    void closingCancelsTheCountdown()
    {
        _login.scriptSuccess();
        auto state = makeState();
        sendCode(*state);
        // A QPointer turns null when its object is deleted, so it can show after the reset that
        // the timer went with the page and cannot tick on a destroyed state.
        const QPointer<QTimer> timer = state->_timer;
        QVERIFY(timer && timer->isActive());
        state.reset();
        QVERIFY(!timer);
    }

    void lateLogoAfterClosingChangesNothing()
    {
        _login.console->script("/logo.svg", ScriptedAnswer { 200, {}, logoSvg });
        auto state = makeState();
        state->_siteConfig = SiteConfig(Json { { "LOGO_URL", (_login.console->url() + "/logo.svg").toStdString() } });
        auto running = state->_loadLogo();
        state.reset();
        awaitTask(std::move(running));
        // Confirms that the fetch really took place, so the answer did arrive for a closed page
        // and the test did not pass for want of a request.
        QCOMPARE(_login.console->requestsTo("/logo.svg").size(), 1);
    }
};

// Supplies main with an application object, whose event loop the network answers and timers need.
// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestLoginPageState)
#include "tst_login_page_state.moc"
