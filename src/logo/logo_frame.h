// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// What the logo painter writes back: the picture's width and height (32-bit,
// little-endian), then its rows of premultiplied ARGB, and nothing else. The app
// trusts none of it: a frame is taken only when it fits the box it asked for and
// its length is exactly what that size needs.
namespace LogoFrame {

// The largest box a frame may be asked for, a side: a 64-pixel logo at a pixel
// ratio of 16.
constexpr int maxSide = 1024;

QByteArray encode(const QImage &image);
// The picture when `bytes` is one whole frame no larger than `box`; null otherwise.
QImage decode(const QByteArray &bytes, QSize box);
// The length of the largest frame that fits `box`: more than that is refused unread.
qsizetype maxBytes(QSize box);

}
