// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "common/build_settings.h"

// Each base URL comes from its override when that is non-empty, else from the build's macro.
QString BuildSettings::_consoleOverride;
QString BuildSettings::_downloadOverride;

QString BuildSettings::consoleBaseUrl()
{
    return _consoleOverride.isEmpty() ? QStringLiteral(VANTREL_CONSOLE_URL) : _consoleOverride;
}

QString BuildSettings::downloadBaseUrl()
{
    return _downloadOverride.isEmpty() ? QStringLiteral(VANTREL_DOWNLOAD_URL) : _downloadOverride;
}

QString BuildSettings::releaseConsoleUrl()
{
    // No override is consulted, so redirecting consoleBaseUrl leaves this value unchanged.
    return QStringLiteral(VANTREL_RELEASE_CONSOLE_URL);
}
