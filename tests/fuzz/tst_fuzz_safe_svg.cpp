// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The walk a logo's SVG passes before Qt's renderer sees it. Input: the body.
#include "fuzz_qt.h"
#include "fuzz_target.h"
#include "logo/safe_svg.h"

#include <QXmlStreamReader>

namespace {

// Well-formed XML whose one root is an <svg>: the least an accepted text is.
bool isSvgDocument(const QByteArray &text)
{
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != u"svg")
        return false;
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return startQtApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    if (SafeSvg::isSafe(text))
        FUZZ_CHECK(isSvgDocument(text));
    return 0;
}
