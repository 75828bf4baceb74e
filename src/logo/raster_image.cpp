// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/raster_image.h"

#include "logo/raster_guard.h"

#include <QBuffer>
#include <QImageReader>

namespace RasterImage {

// Names a raster format from the leading bytes alone, and that name gates both other functions.
// One decodes with the named format after checking the size, the other compares the name with Qt's
// own guess; bytes without a known signature stop both early.
QByteArray formatOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    if (bytes.startsWith("BM"))
        return "bmp";
    // Bytes 4 to 7 hold the RIFF length and vary per file, so they are skipped; on shorter input
    // the slice cannot equal "WEBP".
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return "webp";
    return {};
}

QImage decode(const QByteArray &bytes)
{
    const QByteArray format = formatOf(bytes);
    if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format))
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // Asked before read(), so an oversized picture is refused before its pixels are decoded: a
    // side of 2048 passes, 2049 does not.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > RasterGuard::maxSide || size.height() > RasterGuard::maxSide)
        return {};
    return reader.read();
}

bool isGuessedAsItsSignature(const QByteArray &bytes)
{
    const QByteArray format = formatOf(bytes);
    if (format.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer) == format;
}

}
