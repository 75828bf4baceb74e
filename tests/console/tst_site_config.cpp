// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/site_config.h"

#include <QTest>

namespace {

// JSON written with single quotes, so that the tables stay readable.
QByteArray json(const char *text)
{
    // Swaps each single quote, so a table row cannot carry an apostrophe as data: {'A':'1'}
    // becomes {"A":"1"}.
    return QByteArray(text).replace('\'', '"');
}

}

class TestSiteConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allowRegister_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("offered");
        QTest::newRow("missing") << json("{}") << true;
        QTest::newRow("null") << json("{'ALLOW_REGISTER':null}") << true;
        QTest::newRow("true") << json("{'ALLOW_REGISTER':true}") << true;
        QTest::newRow("false") << json("{'ALLOW_REGISTER':false}") << false;
        QTest::newRow("1") << json("{'ALLOW_REGISTER':1}") << true;
        QTest::newRow("0") << json("{'ALLOW_REGISTER':0}") << false;
        QTest::newRow("-1") << json("{'ALLOW_REGISTER':-1}") << true;
        // 2^64 - 1 fits an unsigned 64-bit integer but no signed one; like the -1 above, it must
        // count as non-zero.
        QTest::newRow("huge unsigned") << json("{'ALLOW_REGISTER':18446744073709551615}") << true;
        // Only the integer 0 means no. A zero with a fraction or an exponent is a floating-point
        // number and leaves registration open, as a list or null does.
        QTest::newRow("0.0") << json("{'ALLOW_REGISTER':0.0}") << true;
        QTest::newRow("0e0") << json("{'ALLOW_REGISTER':0e0}") << true;
        // Texts are matched as they stand: 'true' and '1' mean yes, while 'TRUE' and ' true' mean
        // no. So an unknown text closes registration, whereas a value of an unfitting type takes
        // the default, true.
        QTest::newRow("text true") << json("{'ALLOW_REGISTER':'true'}") << true;
        QTest::newRow("text 1") << json("{'ALLOW_REGISTER':'1'}") << true;
        QTest::newRow("text TRUE") << json("{'ALLOW_REGISTER':'TRUE'}") << false;
        QTest::newRow("text yes") << json("{'ALLOW_REGISTER':'yes'}") << false;
        QTest::newRow("text false") << json("{'ALLOW_REGISTER':'false'}") << false;
        QTest::newRow("text 0") << json("{'ALLOW_REGISTER':'0'}") << false;
        QTest::newRow("empty text") << json("{'ALLOW_REGISTER':''}") << false;
        QTest::newRow("text with space") << json("{'ALLOW_REGISTER':' true'}") << false;
        QTest::newRow("list") << json("{'ALLOW_REGISTER':[]}") << true;
        QTest::newRow("object") << json("{'ALLOW_REGISTER':{}}") << true;
    }
    void allowRegister()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, offered);
        QCOMPARE(SiteConfig(Json::parse(config.toStdString())).allowRegister(), offered);
    }

    void notLoadedTakesDefaults()
    {
        // Built without any JSON; the results must agree with the "missing" rows of both tables,
        // which pass an empty object.
        const SiteConfig config;
        QCOMPARE(config.siteName(), QStringLiteral("Vantrel"));
        QCOMPARE(config.siteDescription(), QString());
        QCOMPARE(config.notice(), QString());
        QCOMPARE(config.logoUrl(), QString());
        QVERIFY(config.allowRegister());
    }

    void textKeys_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("expected"); // name, description, notice, logo
        QTest::newRow("missing") << json("{}") << QStringList { "Vantrel", "", "", "" };
        QTest::newRow("null") << json("{'SITE_NAME':null,'SITE_DESCRIPTION':null,'NOTICE':null,'LOGO_URL':null}")
                              << QStringList { "Vantrel", "", "", "" };
        // A key that is present but empty keeps its empty text: SITE_NAME does not fall back to
        // "Vantrel" here, unlike the missing and null rows.
        QTest::newRow("empty text stays empty")
            << json("{'SITE_NAME':'','SITE_DESCRIPTION':'','NOTICE':'','LOGO_URL':''}")
            << QStringList { "", "", "", "" };
        // The literal is split inside </b> and the compiler joins the two pieces. NOTICE must come
        // back with its markup unchanged, and the unknown key OTHER must do no harm.
        QTest::newRow("values") << json("{'SITE_NAME':'节点站','SITE_DESCRIPTION':'说明','NOTICE':'<b>维护</"
                                        "b>','LOGO_URL':'https://x/l.svg','OTHER':1}")
                                << QStringList { "节点站", "说明", "<b>维护</b>", "https://x/l.svg" };
        QTest::newRow("not text takes the default")
            << json("{'SITE_NAME':5,'SITE_DESCRIPTION':[],'NOTICE':{},'LOGO_URL':true}")
            << QStringList { "Vantrel", "", "", "" };
    }
    void textKeys()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, expected);
        const SiteConfig site(Json::parse(config.toStdString()));
        // The getters stand in the order of the expected column. The parentheses around the braces
        // keep their commas from splitting the macro's arguments.
        QCOMPARE(QStringList({ site.siteName(), site.siteDescription(), site.notice(), site.logoUrl() }), expected);
    }
};

QTEST_GUILESS_MAIN(TestSiteConfig)
#include "tst_site_config.moc"
