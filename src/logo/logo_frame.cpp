// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/logo_frame.h"

#include <QtEndian>

#include <cstring>

namespace {

// Packs a picture into one flat byte block and unpacks it again. encode() writes a header and then
// unpadded rows, and decode() checks size, then exact length, before it allocates an image.
// maxBytes() derives its cap from the same two constants, so a change of layout must reach all
// three.
constexpr qsizetype headerBytes = 8;
constexpr qsizetype pixelBytes = 4;

bool fits(QSize size, QSize box)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= box.width() && size.height() <= box.height()
        && box.width() <= LogoFrame::maxSide && box.height() <= LogoFrame::maxSide;
}

}

namespace LogoFrame {

QByteArray encode(const QImage &image)
{
    // Four bytes a pixel whatever format came in, which the row length below relies on. A null
    // image yields a bare 0 x 0 header, which decode() refuses.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray frame(headerBytes, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(pixels.width()), frame.data());
    qToLittleEndian<quint32>(quint32(pixels.height()), frame.data() + 4);
    const qsizetype row = qsizetype(pixels.width()) * pixelBytes;
    frame.reserve(headerBytes + row * pixels.height());
    // Pixels keep the host's byte order, unlike the header.
    for (int y = 0; y < pixels.height(); ++y)
        frame.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), row);
    return frame;
}

QImage decode(const QByteArray &bytes, QSize box)
{
    if (bytes.size() < headerBytes)
        return {};
    const quint32 width = qFromLittleEndian<quint32>(bytes.constData());
    const quint32 height = qFromLittleEndian<quint32>(bytes.constData() + 4);
    // Compared before any arithmetic, so that a huge value cannot wrap around.
    if (width > quint32(maxSide) || height > quint32(maxSide))
        return {};
    const QSize size { int(width), int(height) };
    if (!fits(size, box))
        return {};
    const qsizetype row = qsizetype(width) * pixelBytes;
    // A 2 x 3 picture needs 8 + 8 * 3 = 32 bytes; the exact match keeps every row copy below
    // inside `bytes`.
    if (bytes.size() != headerBytes + row * qsizetype(height))
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::memcpy(line, bytes.constData() + headerBytes + row * y, size_t(row));
        // A colour above its alpha is no premultiplied pixel: blending it would overflow.
        for (int x = 0; x < size.width(); ++x) {
            // With alpha 100, a red of 200 becomes 100.
            const int alpha = qAlpha(line[x]);
            line[x]
                = qRgba(qMin(qRed(line[x]), alpha), qMin(qGreen(line[x]), alpha), qMin(qBlue(line[x]), alpha), alpha);
        }
    }
    return image;
}

qsizetype maxBytes(QSize box)
{
    // A box that is empty or has a side over maxSide gets room for the header only; 64 x 64 gives
    // 8 + 16384 = 16392.
    if (!fits(QSize(1, 1), box))
        return headerBytes;
    return headerBytes + qsizetype(box.width()) * box.height() * pixelBytes;
}

}
