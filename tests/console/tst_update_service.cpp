// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "fake_console.h"

#include "console/decoding_error.h"
#include "console/network_error.h"
#include "console/update_check_error.h"
#include "console/update_service.h"

#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// check() passes the server's address plus "/download" as the base, so this is where the service
// must look for the version.
const QByteArray versionPath = "/download/VERSION";

// A literal passed here ends at its first zero byte; a body that contains zero bytes needs a
// QByteArray with an explicit length, as in the UTF-16 row.
ScriptedAnswer text(QByteArray body, QByteArray contentType = "text/plain")
{
    return { 200, { "Content-Type: " + contentType }, std::move(body) };
}

}

// The update check against a download server on loopback: what counts as the
// published version, when it is an update, and what is no version at all.
class TestUpdateService : public QObject
{
    Q_OBJECT

    static QCoro::Task<UpdateInfo> check(
        const FakeConsole &server, QString current, std::chrono::milliseconds idle = RequestLimits {}.idleTimeout)
    {
        // Hands the task back without awaiting it, so that a test can take either its result with
        // awaitTask() or its error with taskError(). The server has to stay alive until then,
        // since it answers the request.
        return UpdateService::checkUpdateAt(std::move(current), server.url() + QStringLiteral("/download"), idle);
    }

private Q_SLOTS:
    void comparesPublishedVersion_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("hasUpdate");

        QTest::newRow("trailing line end, equal") << text("1.2.0\n") << "1.2.0"
                                                  << "1.2.0" << false;
        QTest::newRow("white space around, equal") << text(" \t1.2.0\r\n") << "1.2.0"
                                                   << "1.2.0" << false;
        // Only the published text is trimmed: the caller's version is taken as given.
        QTest::newRow("current with trailing space") << text("1.2.0\n") << "1.2.0 "
                                                     << "1.2.0" << true;
        // An update means a different version, not a higher one: 1.1.0 is offered to a program at
        // 1.2.0.
        QTest::newRow("older published") << text("1.1.0") << "1.2.0"
                                         << "1.1.0" << true;
        QTest::newRow("newer published") << text("1.3.0\n") << "1.2.0"
                                         << "1.3.0" << true;
        QTest::newRow("case differs") << text("1.2.0-RC1") << "1.2.0-rc1"
                                      << "1.2.0-RC1" << true;
        // The byte e9 is é in ISO-8859-1, so the decoded text equals the current version although
        // the bytes of the two differ.
        QTest::newRow("ISO-8859-1 body") << text("1.2.0-b\xe9ta\n", "text/plain; charset=ISO-8859-1") << "1.2.0-béta"
                                         << "1.2.0-béta" << false;
        QTest::newRow("UTF-8 body") << text("1.2.0-b\xc3\xa9ta", "text/plain; charset=utf-8") << "1.2.0-béta"
                                    << "1.2.0-béta" << false;
        // The same bytes as in the row above, but with no charset named: c3 and a9 are read as two
        // characters, Ã and ©, so the versions differ and an update is reported.
        QTest::newRow("no charset is Latin-1") << text("1.2.0-b\xc3\xa9ta") << "1.2.0-béta"
                                               << "1.2.0-b\u00c3\u00a9ta" << true;
        // Three-byte sequences for the Chinese characters and a four-byte one for the rocket,
        // which takes two UTF-16 units in a QString. The space inside the version stays; only the
        // ends are trimmed.
        QTest::newRow("UTF-8 beyond Latin-1")
            << text("2.0.0-\xe6\xb5\x8b\xe8\xaf\x95 \xf0\x9f\x9a\x80\n", "text/plain; charset=UTF-8") << "1.2.0"
            << "2.0.0-测试 🚀" << true;
        // The mark must be dropped, or the versions would differ by an invisible character. The
        // literal is split because "\xbf1" would be read as one longer hex escape.
        QTest::newRow("UTF-8 byte order mark") << text("\xef\xbb\xbf"
                                                       "1.2.0\n",
            "text/plain; charset=utf-8") << "1.2.0"
                                               << "1.2.0" << false;
        QTest::newRow("JSON type without charset is UTF-8")
            << text("1.2.0-b\xc3\xa9ta", "application/json") << "1.2.0-béta"
            << "1.2.0-béta" << false;
        // The byte 99 is ™ in windows-1252 but a control character in ISO-8859-1, so this row
        // tells the two charsets apart, which é alone could not.
        QTest::newRow("windows-1252 body") << text("1.2.0-b\xe9ta\x99", "text/plain; charset=windows-1252") << "1.2.0"
                                           << "1.2.0-béta™" << true;
    }
    void comparesPublishedVersion()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, current);
        QFETCH(QString, latest);
        QFETCH(bool, hasUpdate);
        FakeConsole server;
        server.script(versionPath, answer);

        const UpdateInfo info = awaitTask(check(server, current));
        QCOMPARE(info.currentVersion, current);
        QCOMPARE(info.latestVersion, latest);
        QCOMPARE(info.hasUpdate, hasUpdate);
        // The package of this build, under the same base, and only with an update.
        QCOMPARE(info.downloadUrl,
            hasUpdate ? server.url() + QStringLiteral("/download/app/") + UpdateService::packageName() : QString());
        // The package address is only put together, not requested: VERSION is the single request
        // of a check, and it carries no cookie.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().path, versionPath);
        QVERIFY(!server.requests().first().hasHeader("Cookie"));
    }

    // An error page or an empty file is no version: the check fails instead of
    // offering it as one.
    void unpublishedVersionFails_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        const QString empty = QStringLiteral("下载服务器发布的版本号为空");
        QTest::newRow("404") << ScriptedAnswer { 404, { "Content-Type: text/html" }, "<h1>Not Found</h1>" }
                             << QStringLiteral("下载服务器没有提供版本信息 (404)");
        // The body would pass as a newer version, so the status has to be judged before the body
        // is.
        QTest::newRow("500 with a version-like body") << ScriptedAnswer { 500, { "Content-Type: text/plain" }, "9.9.9" }
                                                      << QStringLiteral("下载服务器没有提供版本信息 (500)");
        // The redirect must not be followed: the 302 itself is reported. Following it would end in
        // an error with another text.
        QTest::newRow("redirect elsewhere") << ScriptedAnswer { 302, { "Location: http://127.0.0.1:1/VERSION" }, {} }
                                            << QStringLiteral("下载服务器没有提供版本信息 (302)");
        QTest::newRow("empty file") << text("") << empty;
        // Whether the version is empty is decided after trimming, so this row fails with the same
        // text as the empty file.
        QTest::newRow("only white space") << text(" \r\n\t\n") << empty;
    }
    void unpublishedVersionFails()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        FakeConsole server;
        server.script(versionPath, answer);
        QCOMPARE(taskError<UpdateCheckError>(check(server, QStringLiteral("1.2.0"))), error);
        // A failed check is not tried again.
        QCOMPARE(server.requests().size(), 1);
    }

    // Bytes that are no text in the file's charset are no version: never offered
    // with replacement characters in it.
    void undecodableVersionFails_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        const QString notUtf8 = QStringLiteral("下载服务器的版本文件不是有效的 UTF-8 文本");
        QTest::newRow("bad byte") << text("1.2.\xff", "text/plain; charset=utf-8") << notUtf8;
        // The bytes e6 b5 are the first two of a three-byte character. Nothing wrong shows until
        // the body ends, so the decoder's leftover has to be checked there.
        QTest::newRow("sequence cut off at the end") << text("1.2.0-\xe6\xb5", "text/plain; charset=utf-8") << notUtf8;
        // Here the line end stands where the third byte belongs, so the text is already broken
        // before its end.
        QTest::newRow("cut off before a line end") << text("1.2.0-\xe6\xb5\n", "text/plain; charset=utf-8") << notUtf8;
        // ed a0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 does not allow on
        // its own.
        QTest::newRow("encoded surrogate") << text("1.2.\xed\xa0\x80", "text/plain; charset=utf-8") << notUtf8;
        QTest::newRow("JSON type without charset") << text("1.2.\xff", "application/json") << notUtf8;
        QTest::newRow("Shift_JIS lead byte alone") << text("1.2.\x82", "text/plain; charset=Shift_JIS")
                                                   << QStringLiteral("下载服务器的版本文件不是有效的 Shift_JIS 文本");
        // The length 5 is given because of the zero bytes: 31 00 and 2e 00 make "1.", and 32 is
        // left without its second byte. The literal is split because "\02" would be a single octal
        // escape. The error names the charset in capitals, although the header has it in lower
        // case.
        QTest::newRow("UTF-16 byte left over") << text(QByteArray("1\0.\0"
                                                                  "2",
                                                           5),
            "text/plain; charset=utf-16le") << QStringLiteral("下载服务器的版本文件不是有效的 UTF-16LE 文本");
    }
    void undecodableVersionFails()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        FakeConsole server;
        server.script(versionPath, answer);
        QCOMPARE(taskError<DecodingError>(check(server, QStringLiteral("1.2.0"))), error);
    }

    // A version file is tiny: anything past the cap is refused before it is read
    // whole, with or without a length; one just inside it is read.
    void answerIsCappedInSize_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<bool>("refused");
        const qint64 cap = UpdateService::maxVersionFileBytes;
        // The cap is inclusive. A long run of sevens counts as a version, since the text need not
        // have any particular form.
        QTest::newRow("at the cap") << text(QByteArray(cap, '7')) << false;
        QTest::newRow("one byte over, with its length") << text(QByteArray(cap + 1, '7')) << true;
        QTest::newRow("endless, without a length") << ScriptedAnswer::endless() << true;
    }
    void answerIsCappedInSize()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(bool, refused);
        FakeConsole server;
        server.script(versionPath, answer);
        // taskError() gives an empty text when the check succeeds, which is what the row at the
        // cap expects.
        const QString error = taskError<NetworkError>(check(server, QStringLiteral("1.2.0")));
        QCOMPARE(error, refused ? QStringLiteral("下载服务器的响应过大，已停止读取") : QString());
        // An endless answer is cut off, not read on and on (what the sockets buffer
        // on loopback aside, which is a few megabytes).
        QVERIFY2(server.streamedBytes() < 8 * 1024 * 1024, qPrintable(QString::number(server.streamedBytes())));
    }

    // A failure of the download server is told as its own, not the console's.
    void silentServerTimesOut()
    {
        FakeConsole server;
        server.script(versionPath, ScriptedAnswer::stalling());
        // The short limit replaces the default one, so the test does not have to wait for that.
        QCOMPARE(taskError<NetworkError>(check(server, QStringLiteral("1.2.0"), 200ms)),
            QStringLiteral("下载服务器没有及时响应，请稍后重试"));
    }

    void unreachableServerIsNamed()
    {
        QTcpServer closed;
        // Port 0 lets the system pick a free port. Once the socket is closed nothing listens
        // there, so the connection attempt fails.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        const QString error = taskError<NetworkError>(UpdateService::checkUpdateAt(
            QStringLiteral("1.2.0"), QStringLiteral("http://127.0.0.1:%1/download").arg(port)));
        // The reason after the lead depends on the system, so the test only asks that there is
        // one.
        const QString lead = QStringLiteral("无法连接到下载服务器：");
        QVERIFY2(error.startsWith(lead) && error.size() > lead.size(), qPrintable(error));
    }

    void packageIsThisPlatforms()
    {
#if defined(Q_OS_MACOS) && defined(Q_PROCESSOR_ARM_64)
        QCOMPARE(UpdateService::packageName(), QStringLiteral("vantrel-macos-arm64.zip"));
#elif defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
        QCOMPARE(UpdateService::packageName(), QStringLiteral("vantrel-linux-x86_64.deb"));
#else
        // On other platforms only the common start of the name is fixed.
        QVERIFY(UpdateService::packageName().startsWith(QStringLiteral("vantrel-")));
#endif
    }
};

QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"
