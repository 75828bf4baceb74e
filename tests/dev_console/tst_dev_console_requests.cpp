// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// Request hygiene and downloads of the development console.
#include "console_fixture.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace vantrel::devconsole;
using namespace console_test;
using nlohmann::json;

namespace {

// Turns the method column of a test row into the matching client call. GET and DELETE ignore body;
// POST and PUT send it labelled as JSON, even when a row's bytes are not valid JSON. A method
// outside these four aborts the test program through qFatal, which does not return, so no result
// is needed after it.
httplib::Result send(
    httplib::Client &client, const QByteArray &method, const std::string &path, const std::string &body)
{
    if (method == "GET")
        return client.Get(path.c_str());
    if (method == "POST")
        return client.Post(path.c_str(), body, "application/json");
    if (method == "PUT")
        return client.Put(path.c_str(), body, "application/json");
    if (method == "DELETE")
        return client.Delete(path.c_str());
    qFatal("unsupported method in test table");
}

// Sends raw bytes and returns the status of the first answer, -1 when none came.
int rawStatus(int port, const QByteArray &request)
{
    // The bytes go out exactly as the caller wrote them, so a row controls the framing headers
    // itself. The waitFor calls block and drive the socket, so no event loop is needed here.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(5000))
        return -1;
    socket.write(request);
    QByteArray answer;
    // The status line may arrive in pieces, so reading goes on until the first line end. The 10
    // seconds apply to each wait, not to the whole loop; a timeout or a closed connection ends it.
    while (!answer.contains("\r\n") && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    // "HTTP/1.1 411 Length Required" splits into "HTTP/1.1", "411" and the reason words, and index
    // 1 gives 411. An empty answer splits into one empty part, so the size check turns it into -1.
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    return statusLine.size() >= 2 ? statusLine.at(1).toInt() : -1;
}

} // namespace

// Qt Test pairs each _data slot with the slot of the same name and runs that slot once per row,
// between init() and cleanup(), so rows do not build on each other's console. QObject has to stay
// the first base class, because moc requires it.
class DevConsoleRequestsTest : public QObject, public ConsoleFixture
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(prepare()); }
    void cleanup() { finish(); }

    // Column names and types must match the QFETCH lines in badRequests(). The QByteArray wrapping
    // is needed: Qt Test stores a bare string literal as a QString, which would not fit these
    // columns.
    void badRequests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QByteArray signIn = "/api/auth/sign-in/email";
        QTest::newRow("malformed JSON") << QByteArray("POST") << signIn << QByteArray("{\"email\":") << 400;
        QTest::newRow("array body") << QByteArray("POST") << signIn << QByteArray("[\"a@b.co\",\"x\"]") << 400;
        QTest::newRow("string body") << QByteArray("POST") << signIn << QByteArray("\"hello\"") << 400;
        QTest::newRow("empty body") << QByteArray("POST") << QByteArray("/api/auth/sign-up/email") << QByteArray()
                                    << 400;
        QTest::newRow("missing field") << QByteArray("POST") << signIn << QByteArray("{\"email\":\"a@b.co\"}") << 400;
        // The password is a proper string here and in the null row, so the email's type is what
        // makes the body wrong.
        QTest::newRow("number instead of string")
            << QByteArray("POST") << signIn << QByteArray("{\"email\":1,\"password\":\"12345678\"}") << 400;
        QTest::newRow("null field") << QByteArray("POST") << signIn
                                    << QByteArray("{\"email\":null,\"password\":\"12345678\"}") << 400;
        // The bytes ff and fe cannot occur in UTF-8, although the JSON around them is well formed.
        QTest::newRow("invalid UTF-8") << QByteArray("POST") << signIn
                                       << QByteArray("{\"email\":\"\xff\xfe\",\"password\":\"12345678\"}") << 400;
        // The body is 9 + 102400 + 2 = 102411 bytes. It also lacks the other sign-up fields, so
        // expecting 413 instead of 400 means that size is judged before content.
        QTest::newRow("oversized body") << QByteArray("POST") << QByteArray("/api/auth/sign-up/email")
                                        << QByteArray("{\"name\":\"" + QByteArray(100 * 1024, 'a') + "\"}") << 413;
        // send() adds no Authorization header. Expecting 401 and not 400 puts the missing
        // credentials ahead of the body's wrong shape.
        QTest::newRow("heartbeat body not an object")
            << QByteArray("POST") << QByteArray("/api/node/heartbeat") << QByteArray("[]") << 401;
        QTest::newRow("unknown API path")
            << QByteArray("GET") << QByteArray("/api/nothing-here") << QByteArray() << 404;
        QTest::newRow("unknown path, POST")
            << QByteArray("POST") << QByteArray("/api/auth/sign-out") << QByteArray("{}") << 404;
        QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << QByteArray() << 404;
        // The rows above expect 404 for paths the console does not know. From here on the path is
        // known and the method is wrong, which must give 405.
        QTest::newRow("GET on a POST path") << QByteArray("GET") << signIn << QByteArray() << 405;
        QTest::newRow("POST on a GET path")
            << QByteArray("POST") << QByteArray("/api/system/config/site") << QByteArray("{}") << 405;
        QTest::newRow("DELETE on node group")
            << QByteArray("DELETE") << QByteArray("/api/node/group/local") << QByteArray() << 405;
        QTest::newRow("PUT on a download")
            << QByteArray("PUT") << QByteArray("/download/VERSION") << QByteArray("x") << 405;
    }
    void badRequests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);

        auto c = client();
        const auto result = send(c, method, path.toStdString(), body.toStdString());
        // A transport failure leaves the result empty, so this check has to come before any use of
        // result->.
        QVERIFY2(result, httplib::to_string(result.error()).c_str());
        QCOMPARE(result->status, status);
        QVERIFY2(hasMessage(result), result->body.c_str());
        // Compared by prefix, so that a charset parameter after the type is accepted.
        QVERIFY(result->get_header_value("Content-Type").starts_with("application/json"));
        QVERIFY(stillServing());
    }

    void downloads_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("VERSION") << QByteArray("/download/VERSION") << 200 << QByteArray("1.2.3\n");
        QTest::newRow("nested archive") << QByteArray("/download/app/vantrel-macos-arm64.zip") << 200
                                        << QByteArray("PK\x03\x04zip");
        // downloads() puts secret.txt beside the served folder, so this path leads to an existing
        // file. The 404 therefore has to come from refusing the path, not from the file being
        // absent.
        QTest::newRow("dot-dot") << QByteArray("/download/../secret.txt") << 404 << QByteArray();
        QTest::newRow("encoded dot-dot") << QByteArray("/download/%2e%2e/secret.txt") << 404 << QByteArray();
        // Decoded, this is app/../../secret.txt: down into app, back to files, then out to its
        // parent.
        QTest::newRow("encoded slashes") << QByteArray("/download/app%2f..%2f..%2fsecret.txt") << 404 << QByteArray();
        // This would resolve to files/VERSION, which exists inside the folder; a dot-dot segment
        // is refused even when it does not lead outside.
        QTest::newRow("dot-dot inside") << QByteArray("/download/app/../VERSION") << 404 << QByteArray();
        QTest::newRow("absolute, encoded") << QByteArray("/download/%2fetc%2fpasswd") << 404 << QByteArray();
        QTest::newRow("absolute, double slash") << QByteArray("/download//etc/passwd") << 404 << QByteArray();
        QTest::newRow("backslash") << QByteArray("/download/..%5csecret.txt") << 404 << QByteArray();
        QTest::newRow("folder") << QByteArray("/download/app") << 404 << QByteArray();
        QTest::newRow("missing file") << QByteArray("/download/nothing.zip") << 404 << QByteArray();
        QTest::newRow("symlink out of the folder") << QByteArray("/download/escape") << 404 << QByteArray();
    }
    void downloads()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, content);

        const QDir root(m_dataDir->path());
        QVERIFY(root.mkpath(QStringLiteral("files/app")));
        // Reports success only when the full content was accepted; the file is closed when out
        // leaves scope, before the console could read it.
        auto write = [](const QString &file, const QByteArray &bytes) {
            QFile out(file);
            return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
        };
        QVERIFY(write(root.filePath(QStringLiteral("files/VERSION")), "1.2.3\n"));
        QVERIFY(write(root.filePath(QStringLiteral("files/app/vantrel-macos-arm64.zip")), QByteArray("PK\x03\x04zip")));
        QVERIFY(write(root.filePath(QStringLiteral("secret.txt")), "secret"));
        QVERIFY(
            QFile::link(root.filePath(QStringLiteral("secret.txt")), root.filePath(QStringLiteral("files/escape"))));

        // The folder is filled before start() is called with it, so the console never runs on a
        // half-built tree.
        auto s = settings();
        s.downloadsDir = root.filePath(QStringLiteral("files")).toStdString();
        start(std::move(s));

        auto c = client();
        const auto result = c.Get(path.constData());
        QVERIFY(result);
        QCOMPARE(result->status, status);
        if (status == 200) {
            QCOMPARE(QByteArray::fromStdString(result->body), content);
        } else {
            QVERIFY(hasMessage(result));
            // The word is both the content of secret.txt and part of its name, so a message that
            // repeats the requested path fails here too.
            QVERIFY(result->body.find("secret") == std::string::npos);
        }
    }

    // The same path gives 200 in downloads(); here no downloadsDir is set, and the answer must
    // still be a 404 with a message.
    void downloadsWithoutFolder()
    {
        auto c = client();
        const auto result = c.Get("/download/VERSION");
        QVERIFY(result);
        QCOMPARE(result->status, 404);
        QVERIFY(hasMessage(result));
    }
    // A body without a length could grow without bound, and a compressed one
    // could inflate far beyond the bound; both are refused before a byte of it is read.
    void unboundedBodiesRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // 48 * 1024 is 49152, or c000 in hex, which is the size line of the chunk. The two chunks
        // in the first row carry 98304 bytes together.
        const QByteArray chunk = QByteArray::number(48 * 1024, 16) + "\r\n" + QByteArray(48 * 1024, ' ') + "\r\n";
        QTest::newRow("chunked body over the bound")
            << QByteArray("POST /api/auth/sign-in/email HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n")
                + chunk + chunk + "0\r\n\r\n"
            << 411;
        // Two bytes are far from any size bound, so the missing length alone must lead to 411.
        QTest::newRow("small chunked body") << QByteArray(
            "POST /api/auth/sign-in/email HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
            "2\r\n{}\r\n0\r\n\r\n") << 411;
        QTest::newRow("POST without length, closed after the body")
            << QByteArray("POST /api/auth/sign-in/email HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n{}") << 411;
        // The length is present and correct, which leaves the encoding as the reason. The body is
        // not real gzip data, so 415 must not depend on trying to unpack it.
        QTest::newRow("compressed body") << QByteArray(
            "POST /api/auth/sign-in/email HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\n"
            "Content-Length: 2\r\n\r\n{}")
                                         << 415;
        // The counterpart to the rows above: 400 shows that the body was read and found to lack
        // its fields, instead of being refused for its framing.
        QTest::newRow("plain body with a length still served")
            << QByteArray("POST /api/auth/sign-in/email HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}") << 400;
    }
    void unboundedBodiesRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // rawStatus() gives -1 when no answer comes, which matches no row, so a dropped connection
        // does not pass as a refusal.
        QCOMPARE(rawStatus(m_console->port(), request), status);
        QVERIFY(stillServing());
    }
};

QTEST_GUILESS_MAIN(DevConsoleRequestsTest)
#include "tst_dev_console_requests.moc"
