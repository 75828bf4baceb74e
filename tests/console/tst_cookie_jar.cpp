// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/cookie_jar.h"

#include <QTest>

using RawHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Pins down the text rules of CookieJar, which is filled either from a stored cookie string by
// load() or from the headers of an answer by takeSetCookies(), and gives everything back through
// header(). Both ways split a pair at its first equals sign, trim nothing inside it, and let a
// repeated name take the new value in its old place. They differ on an empty name, which load()
// keeps and takeSetCookies() skips.
class TestCookieJar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsStoredText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("count");

        QTest::newRow("value with equals, piece without") << "a=1; b=2=3; c"
                                                          << "a=1; b=2=3" << 2;
        // Only a semicolon followed by a space separates stored cookies, so this is one cookie "a"
        // with the value "1;b=2". The header looks the same either way; the count tells them
        // apart.
        QTest::newRow("no space after semicolon") << "a=1;b=2"
                                                  << "a=1;b=2" << 1;
        QTest::newRow("empty") << ""
                               << "" << 0;
        QTest::newRow("trailing equals gives empty value") << "a="
                                                           << "a=" << 1;
        QTest::newRow("empty name is kept as stored") << "=x; b=1"
                                                      << "=x; b=1" << 2;
        QTest::newRow("nothing trimmed") << " a = 1 ; b=2"
                                         << " a = 1 ; b=2" << 2;
        // Splitting leaves only empty pieces, and a piece without an equals sign is dropped.
        QTest::newRow("only separators") << "; ; "
                                         << "" << 0;
        QTest::newRow("repeated name keeps first place") << "a=1; b=2; a=3"
                                                         << "a=3; b=2" << 2;
    }
    void loadsStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, header);
        QFETCH(int, count);
        CookieJar jar;
        jar.load(stored);
        QCOMPARE(jar.header(), header);
        QCOMPARE(int(jar.entries().size()), count);
    }

    // The header would read "b=2=3" wherever the pair was split, so the name and value are checked
    // separately.
    void splitsStoredValueAtFirstEquals()
    {
        CookieJar jar;
        jar.load(QStringLiteral("a=1; b=2=3; c"));
        QCOMPARE(jar.entries().at(1).first, QStringLiteral("b"));
        QCOMPARE(jar.entries().at(1).second, QStringLiteral("2=3"));
    }

    void takesSetCookie_data()
    {
        QTest::addColumn<RawHeaders>("headers");
        QTest::addColumn<QString>("header");

        QTest::newRow("value ending in equals")
            << RawHeaders { { "Set-Cookie", "sid=abc=; Path=/; HttpOnly" } } << "sid=abc=";
        QTest::newRow("empty name skipped") << RawHeaders { { "Set-Cookie", "=abc" } } << "";
        QTest::newRow("no equals skipped") << RawHeaders { { "Set-Cookie", "flag; Secure" } } << "";
        // Max-Age is cut off with the other attributes and not acted on, so the name stays in the
        // jar with an empty value.
        QTest::newRow("deleted cookie kept empty") << RawHeaders { { "Set-Cookie", "sid=; Max-Age=0" } } << "sid=";
        QTest::newRow("header name in any case") << RawHeaders { { "sEt-cOOkie", "a=1" } } << "a=1";
        QTest::newRow("other headers ignored")
            << RawHeaders { { "Content-Type", "a=1" }, { "X-Set-Cookie", "b=2" } } << "";
        QTest::newRow("fields joined by newline")
            << RawHeaders { { "Set-Cookie", "a=1; Path=/\nb=2; HttpOnly" } } << "a=1; b=2";
        // A comma starts a new cookie only when a name and an equals sign follow. " 21 Oct 2015
        // 07:28:00 GMT" after "Wed," is no such pair, while " b=2" is.
        QTest::newRow("folded with expires date")
            << RawHeaders { { "Set-Cookie", "a=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Path=/, b=2; Secure" } }
            << "a=1; b=2";
        // Blanks around a separating comma belong to the separator and are dropped, unlike those
        // inside a pair.
        QTest::newRow("folded with tabs and spaces around comma")
            << RawHeaders { { "Set-Cookie", "a=1 \t,\t b=2" } } << "a=1; b=2";
        // What follows the comma is "y" and then a semicolon, so the comma stays in the value.
        QTest::newRow("comma inside a value not followed by a name")
            << RawHeaders { { "Set-Cookie", "a=x,y; Path=/" } } << "a=x,y";
        QTest::newRow("same name twice, later wins in first place")
            << RawHeaders { { "Set-Cookie", "a=1" }, { "Set-Cookie", "b=2" }, { "set-cookie", "a=3" } } << "a=3; b=2";
        QTest::newRow("nothing trimmed in the pair") << RawHeaders { { "Set-Cookie", "a= 1 ;Path=/" } } << "a= 1 ";
    }
    void takesSetCookie()
    {
        QFETCH(RawHeaders, headers);
        QFETCH(QString, header);
        CookieJar jar;
        jar.takeSetCookies(headers);
        QCOMPARE(jar.header(), header);
    }

    // Cookies build up over several answers: "first" gets 9 without moving, and "third" is
    // appended although it came before "first" in the second answer.
    void newSignInReplacesInPlace()
    {
        CookieJar jar;
        jar.takeSetCookies({ { "Set-Cookie", "first=1" }, { "Set-Cookie", "second=2" } });
        jar.takeSetCookies({ { "Set-Cookie", "third=3" }, { "Set-Cookie", "first=9" } });
        QCOMPARE(jar.header(), QStringLiteral("first=9; second=2; third=3"));
    }

    // The jar is not emptied at the start of an answer, so cookies loaded earlier outlive one that
    // sets none.
    void answerWithoutSetCookieChangesNothing()
    {
        CookieJar jar;
        jar.load(QStringLiteral("a=1"));
        jar.takeSetCookies({ { "Content-Type", "application/json" } });
        QCOMPARE(jar.header(), QStringLiteral("a=1"));
    }

    void bytesSurviveTheRoundTrip()
    {
        // Header bytes are taken as Latin-1 so that whatever the console sends
        // goes back byte for byte.
        CookieJar jar;
        // The three bytes become three characters and then the same three bytes again. Decoded as
        // UTF-8 they would be a single character that Latin-1 cannot hold.
        jar.takeSetCookies({ { "Set-Cookie", QByteArray("n=\xe4\xb8\xad; Path=/") } });
        QCOMPARE(jar.header().toLatin1(), QByteArray("n=\xe4\xb8\xad"));
    }
};

QTEST_GUILESS_MAIN(TestCookieJar)
#include "tst_cookie_jar.moc"
