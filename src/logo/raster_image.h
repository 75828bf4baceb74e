// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QImage>

// Raster images from outside, known by their first bytes and decoded by that format
// alone: Qt's own guessing would also accept an SVG, which can name local files.
namespace RasterImage {

// "png", "jpeg", "gif", "bmp" or "webp" by the signature the bytes start with;
// empty for anything else.
QByteArray formatOf(const QByteArray &bytes);
// The image decoded as the format its signature names, never guessed; null when
// the bytes are no such image, the format is not built in, or the picture is
// larger than a logo may be.
QImage decode(const QByteArray &bytes);
// Qt's own guess (what QImage::fromData does without a format) agrees with the
// signature: the image is drawn as that raster format, never as an SVG.
bool isGuessedAsItsSignature(const QByteArray &bytes);

}
