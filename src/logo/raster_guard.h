// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>

// Cheap looks at a raster image's own structure before a decoder sees it, for the
// shapes that make Qt's decoders spend far more than the picture is worth: PNG text
// chunks (each may inflate to megabytes), a GIF screen larger than its frames, a
// JPEG with scan after scan. A second line behind the painter's process limits,
// not the wall.
namespace RasterGuard {

// A side no logo needs more of.
constexpr int maxSide = 2048;
// Progressive JPEG encoders write about ten scans.
constexpr int maxJpegScans = 16;

// False for a PNG that does not start with its header chunk or has a text chunk,
// a GIF whose screen is wider or taller than maxSide, a JPEG with more than
// maxJpegScans scans; true for anything else.
bool isTame(const QByteArray &bytes);
// Every base64 image embedded in an SVG's text is tame.
bool embeddedAreTame(const QByteArray &svg);

}
