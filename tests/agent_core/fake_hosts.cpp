// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "fake_hosts.h"

#include <QHash>

#include <dlfcn.h>
#include <netdb.h>

#include <mutex>

namespace {

std::mutex mutex;
QHash<QByteArray, QByteArrayList> table;

using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

Lookup systemLookup()
{
    static const auto lookup = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return lookup;
}

} // namespace

void FakeHosts::set(const QByteArray& name, const QByteArrayList& addresses)
{
    const std::lock_guard lock(mutex);
    table.insert(name, addresses);
}

void FakeHosts::clear()
{
    const std::lock_guard lock(mutex);
    table.clear();
}

// Takes the C library's place: each chosen address is looked up as a number by
// the real function, and the lists are chained, so its freeaddrinfo frees them.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    const QByteArray name(node != nullptr ? node : "");
    QByteArrayList addresses;
    {
        const std::lock_guard lock(mutex);
        const auto it = table.constFind(name.toLower());
        if (it == table.constEnd()) {
            if (name.endsWith(".test") || name.endsWith(".invalid"))
                return EAI_NONAME;
            return systemLookup()(node, service, hints, result);
        }
        addresses = *it;
    }
    addrinfo numeric = hints != nullptr ? *hints : addrinfo {};
    numeric.ai_flags |= AI_NUMERICHOST;
    addrinfo* first = nullptr;
    addrinfo** tail = &first;
    for (const QByteArray& address : addresses) {
        if (systemLookup()(address.constData(), service, &numeric, tail) != 0)
            continue;
        while (*tail != nullptr)
            tail = &(*tail)->ai_next;
    }
    *result = first;
    return first != nullptr ? 0 : EAI_NONAME;
}
