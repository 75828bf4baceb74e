// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>

// An SVG from outside is handed to the logo painter only after this walk over its
// XML, in every namespace, has found nothing that could make Qt's renderer open a
// file or reach anything beyond the text itself: no DTD or entity, no processing
// instruction, no reference but a local #fragment or an embedded (data:) raster
// image, no nested SVG, no element inside a style sheet, and only the elements and
// attributes Qt's SVG Tiny renderer draws. Nor anything that multiplies the
// renderer's work: a <use> of something that holds a <use>, more than a few
// embedded images, more text than a logo has. Anything the walk does not know is
// refused. It is the first gate, not the wall: the painter's process is.
namespace SafeSvg {

bool isSafe(const QByteArray &svg);

}
