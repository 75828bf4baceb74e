// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

// The console's sign-in cookies, name to value, in the order names first arrived.
// Attributes are not kept: the console decides what its cookies mean.
class CookieJar
{
public:
    void set(const QString &name, const QString &value);
    void clear();
    bool isEmpty() const { return _entries.empty(); }
    const std::vector<std::pair<QString, QString>> &entries() const { return _entries; }

    // "a=1; b=2", the form of both the Cookie header and the stored text.
    QString header() const;
    // Loads the stored text: pieces split at "; ", each at its first "=".
    void load(const QString &stored);
    // Takes every cookie of the response's Set-Cookie fields.
    void takeSetCookies(const QList<std::pair<QByteArray, QByteArray>> &rawHeaders);

private:
    std::vector<std::pair<QString, QString>> _entries;
};
