// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "hostile_pictures.h"

#include "logo/logo_frame.h"
#include "logo/raster_guard.h"

#include <QTest>
#include <QtEndian>

namespace {

// Width then height, each as a little-endian 32-bit number, so header(1, 1) is 01 00 00 00 01 00
// 00 00. Written by hand because the rows below claim sizes that no real image could have.
QByteArray header(quint32 width, quint32 height)
{
    // The two writes below cover all eight bytes, so nothing uninitialised is left.
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian<quint32>(width, bytes.data());
    qToLittleEndian<quint32>(height, bytes.data() + 4);
    return bytes;
}

// The pixel length is given apart from the claimed size, so that a row can make the two disagree.
// The filler 0x7F gives every channel the same value, which is valid premultiplied: no colour
// exceeds its alpha.
QByteArray frame(quint32 width, quint32 height, qsizetype pixelBytes)
{
    return header(width, height) + QByteArray(pixelBytes, '\x7F');
}

}

// What the app takes back from the painter, which it trusts no more than the
// bytes it handed over; and the painter's cheap looks at a raster image.
class TestLogoFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        QImage image(5, 3, QImage::Format_ARGB32_Premultiplied);
        // fill() takes the raw value of the format, so the half-transparent colour is
        // premultiplied first: red 0x25 at alpha 0x80 is stored as 0x13.
        image.fill(qPremultiply(qRgba(0x25, 0x63, 0xEB, 0x80)));
        // The last column of the last row differs from the rest, so a lost or shifted pixel breaks
        // the comparison.
        image.setPixel(4, 2, qRgba(1, 2, 3, 255));
        const QImage back = LogoFrame::decode(LogoFrame::encode(image), QSize(64, 64));
        QCOMPARE(back.size(), image.size());
        QCOMPARE(back, image);
    }

    // Against a box of 64 by 64, a frame is taken when both sides are from 1 to 64 and its length
    // is exactly 8 + width * height * 4. The first row has 8 + 8192 bytes.
    void onlyWholeFramesThatFit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::newRow("fits") << frame(64, 32, 64 * 32 * 4) << true;
        QTest::newRow("one row short") << frame(64, 32, 64 * 31 * 4) << false;
        QTest::newRow("a byte short") << frame(64, 32, 64 * 32 * 4 - 1) << false;
        QTest::newRow("a byte more") << frame(64, 32, 64 * 32 * 4 + 1) << false;
        // The pixel length matches the header here and in the next row, so only the box can refuse
        // them.
        QTest::newRow("wider than asked") << frame(65, 1, 65 * 4) << false;
        QTest::newRow("taller than asked") << frame(1, 65, 65 * 4) << false;
        // Zero pixels need zero bytes, so the length is right and the empty side itself must be
        // refused.
        QTest::newRow("no width") << frame(0, 8, 0) << false;
        QTest::newRow("no height") << frame(8, 0, 0) << false;
        // Sizes whose product wraps round to a small length in 32 bits.
        QTest::newRow("wrapping size") << frame(0x40000000, 0x40000000, 0) << false;
        // Read as signed 32-bit numbers both sides would be -1, which a check against the upper
        // bound alone lets through.
        QTest::newRow("largest size") << frame(0xFFFFFFFF, 0xFFFFFFFF, 16) << false;
        // Seven bytes lack the last byte of the height, so the length has to be checked before the
        // header is read.
        QTest::newRow("header cut short") << header(1, 1).left(7) << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void onlyWholeFramesThatFit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        QCOMPARE(!LogoFrame::decode(bytes, QSize(64, 64)).isNull(), taken);
    }

    // A painter that went wrong cannot hand over colours above their alpha.
    void pixelsArePremultiplied()
    {
        const QImage back = LogoFrame::decode(header(1, 1) + QByteArray("\xFF\xFF\xFF\x10", 4), QSize(1, 1));
        // The alpha must come through unchanged: the colours are brought down to it, not the alpha
        // raised to them.
        QCOMPARE(qAlpha(back.pixel(0, 0)), 0x10);
        QVERIFY(qRed(back.pixel(0, 0)) <= 0x10 && qGreen(back.pixel(0, 0)) <= 0x10 && qBlue(back.pixel(0, 0)) <= 0x10);
    }

    // Tame does not mean drawable: bytes of no known format pass too. A PNG signature with no
    // chunks behind it does not.
    void rasterGuard_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("tame");
        using namespace HostilePictures;
        QTest::newRow("png") << flatPng(16, 0xFF2563EB) << true;
        QTest::newRow("png with a text chunk") << pngWithTextChunks(1, 16) << false;
        QTest::newRow("png signature before other text") << QByteArray("\x89PNG\r\n\x1a\n<svg/>") << false;
        QTest::newRow("gif screen at the cap") << gifWithScreen(RasterGuard::maxSide) << true;
        QTest::newRow("gif screen past the cap") << gifWithScreen(RasterGuard::maxSide + 1) << false;
        QTest::newRow("progressive jpeg") << jpegWithRepeatedScan(64, 0) << true;
        QTest::newRow("jpeg with scan upon scan") << jpegWithRepeatedScan(64, 64 * 1024) << false;
        QTest::newRow("not an image") << QByteArray("hello") << true;
    }
    void rasterGuard()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, tame);
        QCOMPARE(RasterGuard::isTame(bytes), tame);
    }

    void embeddedImagesAreLookedAt_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<bool>("tame");
        using namespace HostilePictures;
        QTest::newRow("small gif") << svgOfImages("data:image/gif;base64," + gifWithScreen(8).toBase64(), 1) << true;
        QTest::newRow("gif of a large screen")
            << svgOfImages("data:image/gif;base64," + gifWithScreen(5792).toBase64(), 1) << false;
        // Two tame pictures come before the one with text, so a look that stopped at the first
        // would wrongly answer true.
        QTest::newRow("png with text, among others")
            << svgOfImages("data:image/png;base64," + flatPng(4, 0xFF000000).toBase64(), 2)
                + svgOfImages("data:image/png;base64," + pngWithTextChunks(1, 16).toBase64(), 1)
            << false;
    }
    void embeddedImagesAreLookedAt()
    {
        QFETCH(QByteArray, svg);
        QFETCH(bool, tame);
        QCOMPARE(RasterGuard::embeddedAreTame(svg), tame);
    }
};

QTEST_MAIN(TestLogoFrame)
#include "tst_logo_frame.moc"
