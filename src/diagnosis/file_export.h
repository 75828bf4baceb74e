// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// A screen's export to a file the user chose: the content written whole or not at
// all, a file that is there already replaced only once the user said so, and the
// outcome as a toast. The content is read when it is written.
class FileExport : public QObject
{
    Q_OBJECT

public:
    using Content = std::function<QByteArray()>;

    explicit FileExport(Content content, QObject *parent = nullptr);

    // A file of this name in the user's documents (or home) folder: an absolute
    // address, since a bare name leaves the dialog's answer without a folder.
    static QUrl defaultFile(const QString &name);

    // A file that is there already is replaced only once the user said so:
    // replaceAsked() puts the question, and replaceExisting() or keepExisting()
    // answers it.
    void exportTo(const QUrl &file);
    void replaceExisting();
    void keepExisting();

Q_SIGNALS:
    void replaceAsked(const QString &question);
    // "plain" or "error".
    void toastRequested(const QString &text, const QString &variant);

private:
    void _write(const QString &path);

    Content _content;
    // The file the open question is about; empty when none is open.
    QString _replacing;
};
