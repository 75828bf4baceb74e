// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/browser.h"

#include "common/error_text.h"
#include "common/logging_categories.h"
#include "platform/platform_services.h"

#include <QUrl>

// Passes the address to the registered URL opener and turns both a false return and an exception
// into a warning, so no failure reaches the caller.
void Browser::openUrl(const QString &url)
{
    try {
        if (!PlatformServices::urlOpener().open(QUrl(url)))
            qCWarning(lcPlatform) << "the system did not open" << url;
    } catch (...) {
        qCWarning(lcPlatform).noquote() << "cannot open a URL:" << errorText(std::current_exception());
    }
}
