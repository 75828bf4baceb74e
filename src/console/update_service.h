// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "console/request_limits.h"
#include "console/update_info.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

class HttpResponse;

// Compares the running version with the one published on the download server. It
// only reads the version file: the package is opened in the user's browser.
class UpdateService
{
public:
    // How a screen runs a check: checkUpdate itself, or a test's stand-in.
    using Check = std::function<QCoro::Task<UpdateInfo>(QString currentVersion)>;

    // The version file is a line of text; anything near this size is not one.
    static constexpr qint64 maxVersionFileBytes = 64 * 1024;

    // Fails with the request's NetworkError, with a DecodingError when the file is
    // not valid in its charset, or with an UpdateCheckError when the server does not
    // publish a version (a status other than 200, or an empty file).
    static QCoro::Task<UpdateInfo> checkUpdate(QString currentVersion);
    // The same check against any download server, with the console's time limit
    // unless one is given; the size cap is the version file's own.
    static QCoro::Task<UpdateInfo> checkUpdateAt(
        QString currentVersion, QString baseUrl, std::chrono::milliseconds idleTimeout = RequestLimits {}.idleTimeout);

    // What one response to the version file request publishes, for a download server at
    // baseUrl; throws as checkUpdate does once the response has arrived.
    static UpdateInfo readVersionFile(const HttpResponse &response, QString currentVersion, const QString &baseUrl);

    // The file name of this build's package under "<download base URL>/app/".
    static QString packageName();
};
