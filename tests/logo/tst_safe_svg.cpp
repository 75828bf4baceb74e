// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/safe_svg.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace {

// Both namespaces are declared on the root, so unprefixed elements are SVG and xlink:href
// resolves. The content goes in unescaped, and a row's verdict then hangs on that content alone.
QByteArray svg(const QByteArray &content, const QByteArray &rootAttributes = {})
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 8 8\""
        + rootAttributes + ">" + content + "</svg>";
}

// The result is a whole document, so rows below can also encode it in base64 and embed it as a
// picture that itself names a file.
QByteArray image(const QByteArray &href)
{
    return svg("<image xlink:href=\"" + href + "\" width=\"8\" height=\"8\"/>");
}

// A real picture written by Qt's own encoder, so the accepted rows embed bytes that are truly a
// PNG.
QByteArray png()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    return bytes;
}

}

// The walk an SVG from outside passes before Qt's renderer sees it, fed the forms
// in which an SVG names something beyond itself.
class TestSafeSvg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Many refused rows are an accepted form changed in one point, so a failing row's name tells
    // which rule gave way. Keep the accepted neighbours: without them a walk that refused
    // everything would pass the rest.
    void walk_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("safe");
        // The same bytes serve the accepted and the refused rows, so a refusal comes from the
        // wrapping and not from the picture.
        const QByteArray pngBase64 = png().toBase64();
        const QByteArray gradient = "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/>"
                                    "</linearGradient><linearGradient id=\"h\" xlink:href=\"#g\"/></defs>";

        QTest::newRow("shapes") << svg("<g transform=\"scale(2)\"><rect width=\"4\" height=\"4\" fill=\"red\"/>"
                                       "<circle cx=\"2\" cy=\"2\" r=\"1\" style=\"fill:#fff\"/></g>")
                                << true;
        // The XML declaration looks like an instruction but is accepted, unlike the real
        // instructions further down.
        QTest::newRow("declaration, comment, title") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- logo -->"
                + svg("<title>标志</title><path d=\"M0 0h8\"/>")
                                                     << true;
        // The spaces and quotes inside url( '#g' ) have to be taken off before the target can be
        // seen to start with '#'.
        QTest::newRow("gradient by fragment")
            << svg(gradient + "<rect width=\"8\" height=\"8\" fill=\"url(#h)\" style=\"stroke: url( '#g' )\"/>")
            << true;
        QTest::newRow("use of a fragment") << svg("<defs><rect id=\"r\" width=\"2\" height=\"2\"/></defs>"
                                                  "<use xlink:href=\"#r\" x=\"4\"/>")
                                           << true;
        // No element here has the id g. A fragment that leads nowhere still names nothing outside
        // the document, so it is accepted.
        QTest::newRow("style element by class") << svg(
            "<style type=\"text/css\"><![CDATA[.a { fill: url(#g) }]]></style><rect class=\"a\" width=\"8\" "
            "height=\"8\"/>") << true;
        QTest::newRow("embedded png") << image("data:image/png;base64," + pngBase64) << true;

        QTest::newRow("absolute path") << image("/tmp/logo.png") << false;
        QTest::newRow("file URL") << image("file:///tmp/logo.png") << false;
        QTest::newRow("web URL") << image("https://example.com/logo.png") << false;
        // The prefix s is bound to the SVG namespace, so this is the same image element under
        // another spelling.
        QTest::newRow("namespace prefix")
            << svg("<s:image xmlns:s=\"http://www.w3.org/2000/svg\" xlink:href=\"/tmp/logo.png\" width=\"8\"/>")
            << false;
        // XML allows a bare > inside an attribute value. A search that ended the tag there would
        // miss the href behind it.
        QTest::newRow("> in an earlier attribute")
            << svg("<image class=\">\" xlink:href=\"/tmp/logo.png\" width=\"8\"/>") << false;
        // The prefix is the document's own choice: l:href is the same attribute as xlink:href once
        // l is bound to that namespace.
        QTest::newRow("xlink bound to another prefix")
            << svg("<image xmlns:l=\"http://www.w3.org/1999/xlink\" l:href=\"/tmp/logo.png\" width=\"8\"/>") << false;
        QTest::newRow("href without namespace") << svg("<image href=\"/tmp/logo.png\" width=\"8\"/>") << false;
        QTest::newRow("embedded svg") << image("data:image/svg+xml;base64," + image("/tmp/logo.png").toBase64())
                                      << false;
        // The label says PNG but the decoded bytes are an SVG, so the label alone cannot settle
        // it.
        QTest::newRow("embedded svg labelled png")
            << image("data:image/png;base64," + image("/tmp/logo.png").toBase64()) << false;
        // Nor can the signature alone: the eight bytes are right, and an SVG naming a file follows
        // them.
        QTest::newRow("png signature before svg")
            << image("data:image/png;base64," + ("\x89PNG\r\n\x1a\n" + image("/tmp/logo.png")).toBase64()) << false;
        // A reader that splits at the first marker and one that splits at the last would see
        // different payloads.
        QTest::newRow("second base64 marker")
            << image("data:image/png;base64," + pngBase64 + ",base64," + image("/a").toBase64()) << false;
        QTest::newRow("embedded, not base64") << image("data:image/png," + pngBase64) << false;
        // The target holds a '#', but only one that starts with it stays inside the document.
        QTest::newRow("use of another file") << svg("<use xlink:href=\"other.svg#r\"/>") << false;
        QTest::newRow("gradient from another file") << svg("<linearGradient xlink:href=\"/tmp/g.svg#g\"/>") << false;
        QTest::newRow("fill from another file") << svg("<rect width=\"8\" fill=\"url(/tmp/g.svg#g)\"/>") << false;
        QTest::newRow("style attribute url")
            << svg("<rect width=\"8\" style=\"fill:url(file:///tmp/g.svg#g)\"/>") << false;
        // The C++ literal yields u\rl, and as r is no hexadecimal digit, CSS reads the escape as a
        // plain r: the word is url.
        QTest::newRow("style escape") << svg("<rect width=\"8\" style=\"fill:u\\rl(/tmp/g)\"/>") << false;
        // The target is a mere fragment, which url() may name elsewhere, so it is the import
        // itself that is refused.
        QTest::newRow("style import") << svg("<style>@import url(#x);</style>") << false;
        QTest::newRow("style url") << svg("<style>.a { fill: url('/tmp/g.svg#g') }</style>") << false;
        QTest::newRow("stylesheet instruction")
            << "<?xml-stylesheet href=\"/tmp/a.css\"?>" + svg("<rect width=\"8\"/>") << false;
        QTest::newRow("other instruction") << svg("<?php echo 1; ?>") << false;
        QTest::newRow("doctype with entity")
            << "<!DOCTYPE svg [<!ENTITY e SYSTEM \"/etc/hostname\">]>" + svg("<text>&e;</text>") << false;
        // Refused even though it declares no entity.
        QTest::newRow("bare doctype") << "<!DOCTYPE svg>" + svg("<rect width=\"8\"/>") << false;
        QTest::newRow("undeclared entity") << svg("<text>&e;</text>") << false;
        // The inner document holds only a rectangle, so the nesting alone is the reason.
        QTest::newRow("nested svg") << svg(svg("<rect width=\"8\"/>")) << false;
        QTest::newRow("filter image") << svg("<filter id=\"f\"><feImage xlink:href=\"/tmp/logo.png\"/></filter>")
                                      << false;
        QTest::newRow("foreign object") << svg("<foreignObject><img src=\"/tmp/logo.png\"/></foreignObject>") << false;
        QTest::newRow("script") << svg("<script>alert(1)</script>") << false;
        QTest::newRow("font from a file") << svg("<font-face><font-face-src><font-face-uri xlink:href=\"/f.svg\"/>"
                                                 "</font-face-src></font-face>")
                                          << false;
        QTest::newRow("handler attribute") << svg("<rect width=\"8\" onload=\"x()\"/>") << false;
        // An element of a foreign namespace is refused, not skipped, and the next row asks the
        // same of attributes.
        QTest::newRow("element of another namespace")
            << svg("<x:image xmlns:x=\"urn:x\" xlink:href=\"/tmp/logo.png\"/>") << false;
        QTest::newRow("attribute of another namespace")
            << svg("<rect xmlns:x=\"urn:x\" x:href=\"/tmp/logo.png\" width=\"8\"/>") << false;
        QTest::newRow("default namespace of another kind")
            << QByteArray("<svg xmlns=\"urn:x\"><rect width=\"8\"/></svg>") << false;
        QTest::newRow("root not svg") << QByteArray("<g xmlns=\"http://www.w3.org/2000/svg\"/>") << false;
        QTest::newRow("not XML") << QByteArray("<svg><<<") << false;
        // What is left ends in "</s". All before it is acceptable, so the walk must reach the end
        // of the text before it can say yes.
        QTest::newRow("cut short") << svg("<rect width=\"8\"/>").chopped(3) << false;
        QTest::newRow("empty") << QByteArray() << false;
        // A hundred levels are too many and the twenty of the next row are not; the limit lies
        // somewhere between.
        QTest::newRow("deep groups") << svg(QByteArray("<g>").repeated(100) + QByteArray("</g>").repeated(100))
                                     << false;
        QTest::newRow("groups a drawing may have")
            << svg(QByteArray("<g>").repeated(20) + QByteArray("</g>").repeated(20)) << true;

        // Qt's renderer knows "data:" and "base64," in small letters only, and opens
        // any other spelling as a file name.
        QTest::newRow("data in capitals") << image("DATA:image/png;base64," + pngBase64) << false;
        QTest::newRow("data in mixed case") << image("Data:image/png;base64," + pngBase64) << false;
        QTest::newRow("base64 in capitals") << image("data:image/png;BASE64," + pngBase64) << false;
        QTest::newRow("type in capitals") << image("data:IMAGE/PNG;base64," + pngBase64) << false;
        // The renderer reads the text of a style's children as style sheet too.
        QTest::newRow("element inside style")
            << svg("<style><desc>@import url(x.css); .a{fill:blue}</desc></style>") << false;
        // The style text is harmless here, so any child element of a style is enough for a
        // refusal.
        QTest::newRow("harmless element inside style") << svg("<style><desc>.a{fill:blue}</desc></style>") << false;
        // A use of something holding a use multiplies the drawing at each level.
        const QByteArray rect = "<rect id=\"r\" width=\"1\" height=\"1\"/>";
        // One level of use is accepted, even when the group is drawn twice, because the group
        // holds no use of its own.
        QTest::newRow("use of a group") << svg("<defs><g id=\"a\">" + rect
            + "</g></defs><use xlink:href=\"#a\"/>"
              "<use xlink:href=\"#a\"/>")
                                        << true;
        QTest::newRow("use of a use") << svg("<defs>" + rect
            + "<use id=\"a\" xlink:href=\"#r\"/></defs>"
              "<use xlink:href=\"#a\"/>")
                                      << false;
        // The first use comes before the group it names, and the inner use sits two groups deep.
        // The verdict therefore has to wait until the ids and what they hold are known. The space
        // before #b must not hide the reference.
        QTest::newRow("use of a group holding a use, defined later")
            << svg("<use xlink:href=\" #b\"/><defs>" + rect + "<g id=\"b\"><g><use xlink:href=\"#r\"/></g></g></defs>")
            << false;
        QTest::newRow("use of a use by plain href")
            << svg("<defs>" + rect + "<use id=\"a\" href=\"#r\"/></defs><use href=\"#a\"/>") << false;
        // Eight of these pass and nine do not, which pins the limit on images from both sides.
        const QByteArray embedded = "<image xlink:href=\"data:image/png;base64," + pngBase64 + "\" width=\"8\"/>";
        QTest::newRow("eight images") << svg(embedded.repeated(8)) << true;
        QTest::newRow("nine images") << svg(embedded.repeated(9)) << false;
        QTest::newRow("text a logo may have") << svg("<text>" + QByteArray(16 * 1024, 'x') + "</text>") << true;
        QTest::newRow("more text than a logo has")
            << svg("<text>" + QByteArray(16 * 1024 + 1, 'x') + "</text>") << false;
        // 8193 spans of two characters make 16386, just over the 16384 accepted above. No single
        // span is long, so the text has to be summed over the whole document.
        QTest::newRow("text spread over spans")
            << svg("<text>" + QByteArray("<tspan>xx</tspan>").repeated(8 * 1024 + 1) + "</text>") << false;
        // Each repeat brings five characters of white space, 20000 in all, which would pass the
        // text limit if they counted. The 4000 rectangles also show that this many elements are
        // still allowed, while the 5000 of the next row are not.
        QTest::newRow("indentation is no text")
            << svg(QByteArray("\n    <rect width=\"1\" height=\"1\"/>").repeated(4000)) << true;
        QTest::newRow("more elements than a drawing has") << svg(QByteArray("<g/>").repeated(5000)) << false;
    }
    void walk()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, safe);
        QCOMPARE(SafeSvg::isSafe(text), safe);
    }
};

// Encoding a QImage and walking XML need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestSafeSvg)
#include "tst_safe_svg.moc"
