// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/update_service.h"

#include "common/build_settings.h"
#include "console/http_response.h"
#include "console/network_access.h"
#include "console/network_error.h"
#include "console/update_check_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

QCoro::Task<UpdateInfo> UpdateService::checkUpdate(QString currentVersion)
{
    return checkUpdateAt(std::move(currentVersion), BuildSettings::downloadBaseUrl());
}

QString UpdateService::packageName()
{
    // Each build offers its own platform's package, named as packaging names it, so
    // that nobody is sent an archive their system cannot open.
#if defined(Q_OS_MACOS) && defined(Q_PROCESSOR_ARM_64)
    return QStringLiteral("vantrel-macos-arm64.zip");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("vantrel-macos-x86_64.zip");
#elif defined(Q_OS_WIN) && defined(Q_PROCESSOR_ARM_64)
    return QStringLiteral("vantrel-windows-arm64.zip");
#elif defined(Q_OS_WIN)
    return QStringLiteral("vantrel-windows-x86_64.zip");
#elif defined(Q_OS_LINUX) && defined(Q_PROCESSOR_ARM_64)
    return QStringLiteral("vantrel-linux-arm64.deb");
#elif defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
    return QStringLiteral("vantrel-linux-x86_64.deb");
#else
#error "no package is published for this platform"
#endif
}

QCoro::Task<UpdateInfo> UpdateService::checkUpdateAt(
    QString currentVersion, QString baseUrl, std::chrono::milliseconds idleTimeout)
{
    const RequestLimits limits { .idleTimeout = idleTimeout, .maxBodyBytes = maxVersionFileBytes };
    const HttpResponse response = co_await HttpResponse::receive(
        NetworkAccess::manager().get(NetworkAccess::request(QUrl(baseUrl + QStringLiteral("/VERSION")))), limits,
        NetworkError::Peer::DownloadServer);
    co_return readVersionFile(response, std::move(currentVersion), baseUrl);
}

UpdateInfo UpdateService::readVersionFile(const HttpResponse &response, QString currentVersion, const QString &baseUrl)
{
    // An error page or an empty file is no published version: taken as one, it
    // would be offered to every user as an update.
    if (response.status() != 200)
        throw UpdateCheckError::notPublished(response.status());
    // Bytes that are no text in the file's charset are no version either: shown
    // with replacement characters, they would be offered at every start.
    const QString latestVersion = response.text(QStringLiteral("下载服务器的版本文件")).trimmed();
    if (latestVersion.isEmpty())
        throw UpdateCheckError::emptyVersion();

    UpdateInfo info;
    info.currentVersion = std::move(currentVersion);
    info.latestVersion = latestVersion;
    info.hasUpdate = info.latestVersion != info.currentVersion;
    if (info.hasUpdate)
        info.downloadUrl = baseUrl + QStringLiteral("/app/") + packageName();
    return info;
}
