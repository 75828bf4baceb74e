// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/startup_entry_file.h"

#include "platform/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace StartupEntryFile {

// Reads, replaces or deletes one whole file; a failed read yields nothing, while a failed write or
// removal throws.
std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void write(const QString &path, const QByteArray &contents)
{
    const QString folder = QFileInfo(path).absolutePath();
    QSaveFile file(path);
    // The chain stops at the first failure, a short write included; without commit() QSaveFile
    // drops its temporary file and the previous entry stays.
    const bool written = QDir().mkpath(folder) && file.open(QIODevice::WriteOnly)
        && file.write(contents) == contents.size() && file.commit();
    if (!written)
        throw StoreError(QStringLiteral("无法写入开机启动项：%1").arg(QDir::toNativeSeparators(path)));
}

void remove(const QString &path)
{
    // The existence test comes first because QFile::remove also returns false for a missing file.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw StoreError(QStringLiteral("无法删除开机启动项：%1").arg(QDir::toNativeSeparators(path)));
}

}
