// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/raster_guard.h"

#include <QRegularExpression>
#include <QtEndian>

namespace {

bool startsWith(const QByteArray &bytes, qsizetype at, QByteArrayView text)
{
    return QByteArrayView(bytes).sliced(qMin(at, bytes.size())).startsWith(text);
}

bool pngIsTame(const QByteArray &bytes)
{
    constexpr qsizetype signature = 8;
    // Every PNG starts with its 13-byte header chunk; anything else after the
    // signature is some other document dressed as a PNG.
    if (!startsWith(bytes, signature, QByteArrayView("\x00\x00\x00\x0DIHDR", 8)))
        return false;
    for (qsizetype at = signature; at + 8 <= bytes.size();) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (startsWith(bytes, at + 4, "tEXt") || startsWith(bytes, at + 4, "zTXt") || startsWith(bytes, at + 4, "iTXt"))
            return false;
        if (startsWith(bytes, at + 4, "IEND"))
            return true;
        // Length, type, data and CRC; a length past the end ends the walk.
        at += 12 + qsizetype(length);
    }
    return true;
}

bool gifIsTame(const QByteArray &bytes)
{
    if (bytes.size() < 10)
        return true;
    const int width = qFromLittleEndian<quint16>(bytes.constData() + 6);
    const int height = qFromLittleEndian<quint16>(bytes.constData() + 8);
    return width <= RasterGuard::maxSide && height <= RasterGuard::maxSide;
}

// Counts start-of-scan markers, stepping over each segment's length and over the
// entropy-coded data after a scan (where 0xFF is followed by 0x00 or a restart).
bool jpegIsTame(const QByteArray &bytes)
{
    int scans = 0;
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        if (uchar(bytes[at]) != 0xFF)
            return true;
        const uchar marker = uchar(bytes[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD9)
            return true;
        const qsizetype length = qFromBigEndian<quint16>(bytes.constData() + at + 2);
        at += 2 + length;
        if (marker != 0xDA)
            continue;
        if (++scans > RasterGuard::maxJpegScans)
            return false;
        while (at + 1 < bytes.size()) {
            if (uchar(bytes[at]) == 0xFF) {
                const uchar next = uchar(bytes[at + 1]);
                if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7))
                    break;
            }
            ++at;
        }
    }
    return true;
}

}

namespace RasterGuard {

bool isTame(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return pngIsTame(bytes);
    if (bytes.startsWith("GIF8"))
        return gifIsTame(bytes);
    if (bytes.startsWith("\xFF\xD8"))
        return jpegIsTame(bytes);
    return true;
}

bool embeddedAreTame(const QByteArray &svg)
{
    // Read as Qt's renderer reads an embedded image: the base64 after "base64,".
    static const QRegularExpression embedded(QStringLiteral(R"(base64,([A-Za-z0-9+/=\s]*))"));
    const QString text = QString::fromUtf8(svg);
    for (auto it = embedded.globalMatch(text); it.hasNext();) {
        if (!isTame(QByteArray::fromBase64(it.next().captured(1).toLatin1())))
            return false;
    }
    return true;
}

}
