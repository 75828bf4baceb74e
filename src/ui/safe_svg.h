// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>

// An SVG from outside is drawn only after this walk over its XML, in every
// namespace, has found nothing that could make Qt's renderer open a file or reach
// anything beyond the text itself: no DTD or entity, no processing instruction, no
// reference but a local #fragment or an embedded (data:) raster image, no nested
// SVG, and only the elements and attributes Qt's SVG Tiny renderer draws. Anything
// the walk does not know is refused.
namespace SafeSvg {

bool isSafe(const QByteArray &svg);

}
