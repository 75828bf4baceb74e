// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The one file a login item is kept in (an autostart entry, a launch agent):
// written whole or not at all, so the system never starts from half an entry.
// Failures throw StoreError with a text for the user.
namespace StartupEntryFile {
// Nothing when the file is not there or cannot be read.
std::optional<QByteArray> read(const QString &path);
// Creates the folder as needed.
void write(const QString &path, const QByteArray &contents);
// A file that is not there is already removed.
void remove(const QString &path);
}
