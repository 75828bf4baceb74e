// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/safe_svg.h"

#include "logo/raster_guard.h"
#include "logo/raster_image.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

const QString svgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString xlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");
const QString xmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// Deep enough for any drawing; Qt's renderer recurses through the groups.
constexpr int maxDepth = 64;
// Each its own decode and copy in the renderer; a logo has one or two.
constexpr int maxImages = 8;
// A logo's text is a name, its style sheet a few rules: Qt lays out every
// character of every text element again at each size it draws.
constexpr qsizetype maxCharacters = 16 * 1024;
// Many times what a logo has, and a walk short enough for the UI thread.
constexpr int maxElements = 5000;

// What Qt's renderer draws, minus what fetches (fonts, media, scripts, links),
// animates or embeds another document.
const QSet<QString> elements { QStringLiteral("svg"), QStringLiteral("g"), QStringLiteral("defs"),
    QStringLiteral("title"), QStringLiteral("desc"), QStringLiteral("metadata"), QStringLiteral("path"),
    QStringLiteral("rect"), QStringLiteral("circle"), QStringLiteral("ellipse"), QStringLiteral("line"),
    QStringLiteral("polyline"), QStringLiteral("polygon"), QStringLiteral("text"), QStringLiteral("tspan"),
    QStringLiteral("textArea"), QStringLiteral("tbreak"), QStringLiteral("linearGradient"),
    QStringLiteral("radialGradient"), QStringLiteral("stop"), QStringLiteral("solidColor"), QStringLiteral("use"),
    QStringLiteral("image"), QStringLiteral("style") };

const QSet<QString> attributes { QStringLiteral("id"), QStringLiteral("class"), QStringLiteral("style"),
    QStringLiteral("transform"), QStringLiteral("version"), QStringLiteral("baseProfile"), QStringLiteral("viewBox"),
    QStringLiteral("preserveAspectRatio"), QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("x"),
    QStringLiteral("y"), QStringLiteral("dx"), QStringLiteral("dy"), QStringLiteral("rx"), QStringLiteral("ry"),
    QStringLiteral("cx"), QStringLiteral("cy"), QStringLiteral("r"), QStringLiteral("fx"), QStringLiteral("fy"),
    QStringLiteral("x1"), QStringLiteral("y1"), QStringLiteral("x2"), QStringLiteral("y2"), QStringLiteral("points"),
    QStringLiteral("d"), QStringLiteral("href"), QStringLiteral("offset"), QStringLiteral("gradientUnits"),
    QStringLiteral("gradientTransform"), QStringLiteral("spreadMethod"), QStringLiteral("type"),
    QStringLiteral("media"), QStringLiteral("fill"), QStringLiteral("fill-opacity"), QStringLiteral("fill-rule"),
    QStringLiteral("stroke"), QStringLiteral("stroke-width"), QStringLiteral("stroke-linecap"),
    QStringLiteral("stroke-linejoin"), QStringLiteral("stroke-miterlimit"), QStringLiteral("stroke-dasharray"),
    QStringLiteral("stroke-dashoffset"), QStringLiteral("stroke-opacity"), QStringLiteral("opacity"),
    QStringLiteral("color"), QStringLiteral("display"), QStringLiteral("visibility"), QStringLiteral("font-family"),
    QStringLiteral("font-size"), QStringLiteral("font-weight"), QStringLiteral("font-style"),
    QStringLiteral("font-variant"), QStringLiteral("text-anchor"), QStringLiteral("text-align"),
    QStringLiteral("display-align"), QStringLiteral("line-increment"), QStringLiteral("stop-color"),
    QStringLiteral("stop-opacity"), QStringLiteral("solid-color"), QStringLiteral("solid-opacity"),
    QStringLiteral("vector-effect"), QStringLiteral("viewport-fill"), QStringLiteral("viewport-fill-opacity"),
    QStringLiteral("clip-rule"), QStringLiteral("overflow"), QStringLiteral("enable-background"),
    QStringLiteral("shape-rendering"), QStringLiteral("text-rendering"), QStringLiteral("image-rendering"),
    QStringLiteral("color-rendering"), QStringLiteral("color-interpolation") };

// Attributes in the XLink and XML namespaces that may appear, by local name.
const QSet<QString> xlinkAttributes { QStringLiteral("href"), QStringLiteral("title") };
const QSet<QString> xmlAttributes { QStringLiteral("space"), QStringLiteral("lang") };

bool isFragment(QStringView reference)
{
    reference = reference.trimmed();
    return reference.size() > 1 && reference.front() == u'#';
}

// Every url(...) names a #fragment of this document.
bool urlsAreFragments(const QString &value)
{
    static const QRegularExpression url(
        QStringLiteral(R"(url\s*\(\s*['"]?\s*(.?))"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = url.globalMatch(value); it.hasNext();) {
        if (it.next().captured(1) != u"#")
            return false;
    }
    return true;
}

// Style text: no at-rule (@import, @font-face), no escape that could spell a
// reference the check above would not see.
bool isPlainStyle(const QString &css)
{
    return !css.contains(u'@') && !css.contains(u'\\') && urlsAreFragments(css);
}

// Qt's renderer decodes an embedded image by guessing its format from its bytes:
// it must be a raster image by its signature and by that guess, read as Qt reads
// it (the base64 after the last "base64,"). Qt knows "data:" and "base64," only in
// small letters, and takes anything else for a file name: so does this check.
// Not even a header is decoded here (libpng inflates text chunks while it reads
// one): decoding is the logo painter's, in its own process.
bool isEmbeddedRaster(QStringView reference)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^data:image/(png|jpeg|gif|bmp|webp);base64,[A-Za-z0-9+/=\s]*$)"));
    const QString text = reference.trimmed().toString();
    if (!form.match(text).hasMatch())
        return false;
    const QString base64 = QStringLiteral("base64,");
    const QByteArray bytes = QByteArray::fromBase64(text.mid(text.lastIndexOf(base64) + base64.size()).toLatin1());
    return RasterImage::isGuessedAsItsSignature(bytes) && RasterGuard::isTame(bytes);
}

bool isKnownAttribute(const QXmlStreamAttribute &attribute)
{
    const QStringView space = attribute.namespaceUri();
    const QString name = attribute.name().toString();
    if (space.isEmpty() || space == svgNamespace)
        return attributes.contains(name) || name.startsWith(QStringLiteral("data-"));
    if (space == xlinkNamespace)
        return xlinkAttributes.contains(name);
    if (space == xmlNamespace)
        return xmlAttributes.contains(name);
    return false;
}

bool isSafeElement(const QXmlStreamReader &xml, int depth)
{
    const QStringView space = xml.namespaceUri();
    const QString name = xml.name().toString();
    if (!space.isEmpty() && space != svgNamespace)
        return false;
    if (!elements.contains(name) || (name == u"svg") != (depth == 0))
        return false;
    for (const QXmlStreamAttribute &attribute : xml.attributes()) {
        if (!isKnownAttribute(attribute))
            return false;
        const QString value = attribute.value().toString();
        if (attribute.name() == u"href" && !(name == u"image" ? isEmbeddedRaster(value) : isFragment(value)))
            return false;
        if (attribute.name() == u"style" ? !isPlainStyle(value) : !urlsAreFragments(value))
            return false;
    }
    return true;
}

// What the walk keeps count of over the whole document.
struct Tally {
    QList<QString> open; // the names of the elements around the current token
    QList<bool> holdsUse; // per open element: a <use> is inside it (or it is one)
    QList<QString> ids; // per open element, its id
    QSet<QString> idsHoldingUse;
    QSet<QString> useTargets;
    int elements = 0;
    int images = 0;
    qsizetype characters = 0;
};

// One element start: refused inside a style sheet, past a cap, or by its own name
// and attributes.
bool admit(const QXmlStreamReader &xml, Tally &tally, bool seenRoot)
{
    if ((tally.open.isEmpty() && seenRoot) || tally.open.size() >= maxDepth || ++tally.elements > maxElements)
        return false;
    // Qt's renderer reads the text of a <style> with its children's, which a walk
    // reading only the style's own text would not check.
    if (!tally.open.isEmpty() && tally.open.last() == u"style")
        return false;
    if (!isSafeElement(xml, int(tally.open.size())))
        return false;
    const QString name = xml.name().toString();
    if (name == u"image" && ++tally.images > maxImages)
        return false;
    const bool isUse = name == u"use";
    if (isUse) {
        // A use of a use multiplies at each level: refused whatever the depth.
        for (bool &holds : tally.holdsUse)
            holds = true;
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            if (attribute.name() == u"href")
                tally.useTargets.insert(attribute.value().trimmed().sliced(1).toString());
        }
    }
    tally.open.append(name);
    tally.holdsUse.append(isUse);
    tally.ids.append(xml.attributes().value(QStringLiteral("id")).trimmed().toString());
    return true;
}

void close(Tally &tally)
{
    if (tally.holdsUse.last() && !tally.ids.last().isEmpty())
        tally.idsHoldingUse.insert(tally.ids.last());
    tally.open.removeLast();
    tally.holdsUse.removeLast();
    tally.ids.removeLast();
}

}

namespace SafeSvg {

bool isSafe(const QByteArray &svg)
{
    QXmlStreamReader xml(svg);
    Tally tally;
    bool seenRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!admit(xml, tally, seenRoot))
                return false;
            seenRoot = true;
            break;
        case QXmlStreamReader::EndElement:
            close(tally);
            break;
        case QXmlStreamReader::Characters:
            // Indentation between elements is no text to lay out.
            if (!xml.isWhitespace() && (tally.characters += xml.text().size()) > maxCharacters)
                return false;
            if (!tally.open.isEmpty() && tally.open.last() == u"style" && !isPlainStyle(xml.text().toString()))
                return false;
            break;
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Comment:
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
            return false;
        }
    }
    return seenRoot && !xml.hasError() && !tally.useTargets.intersects(tally.idsHoldingUse);
}

}
