// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/store_names.h"

#include "common/build_settings.h"

#include <QCryptographicHash>

namespace {
const QString releaseName = QStringLiteral("Vantrel");
// Long enough that two consoles never meet by chance, short enough to read in a
// keyring manager or a file name.
constexpr int suffixBytes = 6;
}

StoreNames StoreNames::forConsole(const QString &consoleUrl, const QString &releaseConsoleUrl)
{
    if (consoleUrl == releaseConsoleUrl)
        return { releaseName, releaseName };
    // A file name and a keychain attribute alike: only hex digits after the name.
    const QByteArray digest = QCryptographicHash::hash(consoleUrl.toUtf8(), QCryptographicHash::Sha256);
    const QString name = releaseName + QLatin1Char('-') + QString::fromLatin1(digest.first(suffixBytes).toHex());
    return { name, name };
}

StoreNames StoreNames::forThisBuild()
{
    return forConsole(BuildSettings::consoleBaseUrl(), BuildSettings::releaseConsoleUrl());
}
