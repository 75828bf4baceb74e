// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The console's cookies as the client keeps them: a stored cookie text, then header
// fields of an answer. Input: the stored text (UTF-8) up to the first NUL, then header
// fields separated by NUL, each a name, ':' and a value (Latin-1 bytes, as Qt hands
// them over; repeated Set-Cookie fields joined by newlines).
#include "console/cookie_jar.h"
#include "fuzz_input.h"
#include "fuzz_qt.h"
#include "fuzz_target.h"

#include <QByteArray>

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// The stored form of a jar, loaded again, gives back the same cookies in the same
// order: nothing is lost or reordered between two starts.
void checkRoundTrip(const CookieJar &jar)
{
    CookieJar again;
    again.load(jar.header());
    FUZZ_CHECK(again.entries() == jar.entries());
}

bool namesAreUnique(const Entries &entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[i].first == entries[j].first)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return startQtApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::string_view stored = input.until('\0');
    QList<std::pair<QByteArray, QByteArray>> fields;
    while (!input.atEnd()) {
        const std::string_view field = input.until('\0');
        const std::size_t colon = std::min(field.find(':'), field.size());
        fields.append({ QByteArray(field.data(), qsizetype(colon)),
            QByteArray(field.data() + colon, qsizetype(field.size() - colon)).mid(1) });
    }

    CookieJar jar;
    jar.load(QString::fromUtf8(stored.data(), qsizetype(stored.size())));
    FUZZ_CHECK(namesAreUnique(jar.entries()));
    for (const auto &[name, value] : jar.entries()) {
        // Pieces are cut at "; " and at their first "=".
        FUZZ_CHECK(!name.contains(u'=') && !name.contains(QStringLiteral("; ")));
        FUZZ_CHECK(!value.contains(QStringLiteral("; ")));
    }
    checkRoundTrip(jar);

    const Entries before = jar.entries();
    jar.takeSetCookies(fields);
    const Entries &after = jar.entries();
    FUZZ_CHECK(namesAreUnique(after));
    FUZZ_CHECK(after.size() >= before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto &[name, value] = after[i];
        if (i < before.size()) {
            // A name already there keeps its place, whatever its new value.
            FUZZ_CHECK(name == before[i].first);
            if (value == before[i].second)
                continue;
        }
        // Taken from an answer: a name before the first "=", the rest of the pair up
        // to the first ";" (attributes dropped), one field line at a time.
        FUZZ_CHECK(!name.isEmpty() && !name.contains(u'='));
        FUZZ_CHECK(!name.contains(u';') && !value.contains(u';'));
        FUZZ_CHECK(!name.contains(u'\n') && !value.contains(u'\n'));
    }
    checkRoundTrip(jar);
    // Nothing in the fields makes a jar without a Set-Cookie field change.
    bool anySetCookie = false;
    for (const auto &field : fields)
        anySetCookie = anySetCookie || field.first.compare("set-cookie", Qt::CaseInsensitive) == 0;
    if (!anySetCookie)
        FUZZ_CHECK(after == before);
    return 0;
}
