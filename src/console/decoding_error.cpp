// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/decoding_error.h"

// Fills both places in one arg call, so a "%2" inside answer is kept literally.
DecodingError::DecodingError(const QString &answer, const QString &charset)
    : std::runtime_error(QStringLiteral("%1不是有效的 %2 文本").arg(answer, charset).toStdString())
{ }
