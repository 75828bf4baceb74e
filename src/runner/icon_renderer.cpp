// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// Draws the app's SVG icon as a square PNG of the given size, or as the macOS
// bundle's icon set, so every raster icon of an installation matches the one drawing.
// The icon set is written here, not by iconutil or ECM's ecm_add_app_icon: both
// work on macOS only, and the bundle's files are built and checked on Linux too.
//   vantrel_icon_renderer <icon.svg> <size> <out.png>
//   vantrel_icon_renderer <icon.svg> icns <out.icns>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <optional>

namespace {

std::optional<QByteArray> renderPng(QSvgRenderer &svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The icon set's format: "icns", the file's length, then per image its type, the
// entry's length with its 8-byte header, and a PNG. The types name pixel sizes,
// the retina ones twice their point size.
std::optional<QByteArray> renderIcns(QSvgRenderer &svg)
{
    struct Entry {
        const char *type;
        int pixels;
    };
    constexpr Entry entries[] = {
        { "icp4", 16 },
        { "icp5", 32 },
        { "ic11", 32 },
        { "ic12", 64 },
        { "ic07", 128 },
        { "ic13", 256 },
        { "ic08", 256 },
        { "ic14", 512 },
        { "ic09", 512 },
        { "ic10", 1024 },
    };
    QByteArray body;
    for (const Entry &entry : entries) {
        const auto png = renderPng(svg, entry.pixels);
        if (!png)
            return std::nullopt;
        body += QByteArray(entry.type, 4) + bigEndian(quint32(png->size() + 8)) + *png;
    }
    return QByteArray("icns", 4) + bigEndian(quint32(body.size() + 8)) + body;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fputs("usage: vantrel_icon_renderer <icon.svg> <size|icns> <out>\n", stderr);
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    const QString format = QString::fromLocal8Bit(argv[2]);
    bool sized = false;
    const int size = format.toInt(&sized);
    if (!svg.isValid() || (format != QLatin1String("icns") && (!sized || size <= 0))) {
        std::fputs("vantrel_icon_renderer: cannot read the icon or the size\n", stderr);
        return 1;
    }
    const auto bytes = sized ? renderPng(svg, size) : renderIcns(svg);
    return bytes && write(QString::fromLocal8Bit(argv[3]), *bytes) ? 0 : 1;
}
