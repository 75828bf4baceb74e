// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "diagnosis/file_export.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

namespace {

// Writes a screen's content to a local file and reports the outcome as a toast. A free path is
// written at once; a taken one is kept in _replacing while the user is asked, and
// replaceExisting() or keepExisting() settles it. Both ways to a write end in _write(), which
// fetches the content only then.
const QString exported = QStringLiteral("已导出到 ");
const QString exportFailed = QStringLiteral("导出失败: ");
const QString notALocalFile = QStringLiteral("只能导出到本机文件");
const QString cannotWrite = QStringLiteral("无法写入 ");
const QString replaceQuestion = QStringLiteral("要替换“%1”吗？");

}

FileExport::FileExport(Content content, QObject *parent)
    : QObject(parent)
    , _content(std::move(content))
{ }

QUrl FileExport::defaultFile(const QString &name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(name));
}

void FileExport::exportTo(const QUrl &file)
{
    if (!file.isLocalFile()) {
        Q_EMIT toastRequested(exportFailed + notALocalFile, QStringLiteral("error"));
        return;
    }
    const QString path = file.toLocalFile();
    // Qt Quick's own save dialog does not ask before it names a file that is
    // there; the native dialogs are told not to, so the question comes once.
    const QFileInfo existing(path);
    // exists() follows a link and is false when its target is gone, so a dangling link has to be
    // asked about separately.
    if (existing.exists() || existing.isSymLink()) {
        // Set before the signal, so that a slot answering at once already finds the path.
        _replacing = path;
        Q_EMIT replaceAsked(replaceQuestion.arg(existing.fileName()));
        return;
    }
    _write(path);
}

void FileExport::replaceExisting()
{
    // Taking the path out closes the question: a second call finds it empty and writes nothing.
    const QString path = std::exchange(_replacing, QString());
    if (!path.isEmpty())
        _write(path);
}

void FileExport::keepExisting()
{
    _replacing.clear();
}

void FileExport::_write(const QString &path)
{
    const QByteArray bytes = _content();
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and puts it in place only in commit(), so a failed or
    // short write leaves the earlier file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        Q_EMIT toastRequested(exportFailed + cannotWrite + QDir::toNativeSeparators(path), QStringLiteral("error"));
        return;
    }
    Q_EMIT toastRequested(exported + QDir::toNativeSeparators(path), QStringLiteral("plain"));
}
