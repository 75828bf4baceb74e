// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/cookie_jar.h"

#include <QRegularExpression>
#include <QStringList>

void CookieJar::set(const QString &name, const QString &value)
{
    for (auto &entry : _entries) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    _entries.emplace_back(name, value);
}

void CookieJar::clear()
{
    _entries.clear();
}

QString CookieJar::header() const
{
    QStringList pairs;
    pairs.reserve(qsizetype(_entries.size()));
    for (const auto &[name, value] : _entries)
        pairs << name + u'=' + value;
    return pairs.join(QStringLiteral("; "));
}

void CookieJar::load(const QString &stored)
{
    if (stored.isEmpty())
        return;
    for (const QString &piece : stored.split(QStringLiteral("; "))) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0)
            continue;
        set(piece.left(equals), piece.mid(equals + 1));
    }
}

namespace {
// Several cookies folded into one field are separated by a comma that is followed
// by the next cookie's name and "="; the comma in an Expires date is not.
QStringList unfold(const QString &field)
{
    static const QRegularExpression separator(QStringLiteral("[ \\t]*,[ \\t]*(?=[^ \\t=;,]+=)"));
    return field.split(separator);
}
}

void CookieJar::takeSetCookies(const QList<std::pair<QByteArray, QByteArray>> &rawHeaders)
{
    for (const auto &[headerName, headerValue] : rawHeaders) {
        if (headerName.compare("set-cookie", Qt::CaseInsensitive) != 0)
            continue;
        // Qt hands repeated Set-Cookie fields over as one value joined by newlines.
        for (const QByteArray &field : headerValue.split('\n')) {
            for (const QString &entry : unfold(QString::fromLatin1(field))) {
                const QString pair = entry.section(u';', 0, 0);
                const qsizetype equals = pair.indexOf(u'=');
                if (equals <= 0)
                    continue;
                set(pair.left(equals), pair.mid(equals + 1));
            }
        }
    }
}
