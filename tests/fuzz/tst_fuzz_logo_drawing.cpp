// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The logo painter's drawing path, as the painter runs it after the walk or
// without it: the first bytes pick a raster format or SVG. Input: the body.
#include "fuzz_target.h"
#include "logo/logo_drawing.h"
#include "logo/logo_frame.h"

#include <QGuiApplication>

namespace {

const QSize box(64, 64);

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // An SVG's text needs the font database, which needs the GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    LogoDrawing::prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QImage picture = LogoDrawing::draw(bytes, box);
    if (!picture.isNull()) {
        // What the painter would hand over is what the app takes back.
        FUZZ_CHECK(picture.width() <= box.width() && picture.height() <= box.height());
        FUZZ_CHECK(LogoFrame::decode(LogoFrame::encode(picture), box).size() == picture.size());
    }
    return 0;
}
