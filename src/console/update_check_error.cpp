// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/update_check_error.h"

// Holds the messages for a version check that was answered without a usable version; the private
// constructor sends callers through the two factories.
UpdateCheckError::UpdateCheckError(const QString &text)
    : std::runtime_error(text.toStdString())
{ }

UpdateCheckError UpdateCheckError::notPublished(int status)
{
    return UpdateCheckError(QStringLiteral("下载服务器没有提供版本信息 (%1)").arg(status));
}

UpdateCheckError UpdateCheckError::emptyVersion()
{
    return UpdateCheckError(QStringLiteral("下载服务器发布的版本号为空"));
}
