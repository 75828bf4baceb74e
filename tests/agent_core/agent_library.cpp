// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_library.h"

#include <QJsonDocument>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
using Handle = HMODULE;

Handle openLibrary(const char* path)
{
    return LoadLibraryA(path);
}

void* findSymbol(Handle library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(library, name));
}

QString lastLoaderError()
{
    return QStringLiteral("loader error %1").arg(GetLastError());
}
#else
using Handle = void*;

Handle openLibrary(const char* path)
{
    // RTLD_NOW makes an unresolvable dependency fail here instead of at some later call, and
    // RTLD_LOCAL keeps the library's symbols from satisfying lookups of libraries loaded
    // afterwards.
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* findSymbol(Handle library, const char* name)
{
    return dlsym(library, name);
}

QString lastLoaderError()
{
    // dlerror() gives null when no error is pending, and reading it clears the error.
    const char* text = dlerror();
    return QString::fromLocal8Bit(text ? text : "unknown loader error");
}
#endif

// Leaves target null on failure and records only the first missing symbol in error, since
// isLoaded() reads an empty error as success.
template <typename Function> bool resolve(Handle library, const char* name, Function& target, QString& error)
{
    target = reinterpret_cast<Function>(findSymbol(library, name));
    if (target == nullptr && error.isEmpty())
        error = QStringLiteral("missing symbol %1: %2").arg(QLatin1String(name), lastLoaderError());
    return target != nullptr;
}

} // namespace

// Never unloaded: the library's own exit-time teardown runs at process exit,
// where the leak checker of the sanitised build still sees its symbols.
AgentLibrary::AgentLibrary(const char* path)
{
    const Handle library = openLibrary(path);
    if (library == nullptr) {
        // Every function pointer stays null on this path, so callers must check isLoaded() before
        // anything else.
        loadError_ = lastLoaderError();
        return;
    }
    resolve(library, "StartAgent", start_, loadError_);
    resolve(library, "StopAgent", stop_, loadError_);
    resolve(library, "GetStatus", status_, loadError_);
    resolve(library, "GetLogs", logs_, loadError_);
    resolve(library, "GetVersion", version_, loadError_);
    resolve(library, "FreeCString", free_, loadError_);
}

QJsonObject AgentLibrary::start(const QByteArray& config)
{
    return takeObject(start_(config.constData()));
}

QJsonObject AgentLibrary::startWithNull()
{
    // A null QByteArray cannot be used for this: its constData() points to an empty string, not to
    // null.
    return takeObject(start_(nullptr));
}

QJsonObject AgentLibrary::stop()
{
    return takeObject(stop_());
}

QJsonObject AgentLibrary::status()
{
    return takeObject(status_());
}

QJsonObject AgentLibrary::logs(qint32 offset)
{
    return takeObject(logs_(offset));
}

QByteArray AgentLibrary::version()
{
    return take(version_());
}

void AgentLibrary::freeNull()
{
    free_(nullptr);
}

// The text belongs to the library, so it is copied before it goes back through free_. A null
// answer is counted and never freed.
QByteArray AgentLibrary::take(char* answer)
{
    if (answer == nullptr) {
        ++badAnswers_;
        return {};
    }
    QByteArray copy(answer);
    free_(answer);
    return copy;
}

// A null answer adds two to badAnswers_: take() counts it, and the empty bytes it returns then
// fail to parse as an object.
QJsonObject AgentLibrary::takeObject(char* answer)
{
    const QJsonDocument document = QJsonDocument::fromJson(take(answer));
    if (!document.isObject())
        ++badAnswers_;
    return document.object();
}
