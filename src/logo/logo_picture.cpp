// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/logo_picture.h"

#include <utility>

// Keeps the drawn pixels unchanged and scales each request from them, so blur does not build up
// from one size to the next.
LogoPicture::LogoPicture(QImage pixels, bool isSvg)
    : _pixels(std::move(pixels))
    , _isSvg(isSvg)
{ }

QImage LogoPicture::rendered(QSize pixels) const
{
    if (isNull() || pixels.isEmpty())
        return {};
    if (pixels == _pixels.size())
        return _pixels;
    // A size with other proportions distorts the picture.
    return _pixels.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
