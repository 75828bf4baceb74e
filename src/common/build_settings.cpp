// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "common/build_settings.h"

namespace BuildSettings {
QString consoleBaseUrl()
{
    return QStringLiteral(VANTREL_CONSOLE_URL);
}
QString downloadBaseUrl()
{
    return QStringLiteral(VANTREL_DOWNLOAD_URL);
}
}
