// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The decoding and drawing of a logo, done only inside the logo painter's process:
// Qt's decoders (libpng, libjpeg, its GIF reader, QtSvg) meet the bytes there and
// nowhere else.
namespace LogoDrawing {

// Loads what the drawing reads from disk (the image format plugins, the default
// font) while the file system is still open to the process.
void prepare();
// The picture scaled to fit `box` with its proportions kept, on transparency: a
// raster image by the format its signature names, or an SVG. Null when the bytes
// are neither, cannot be drawn, or have a shape the decoders spend too much on.
QImage draw(const QByteArray &bytes, QSize box);

}
