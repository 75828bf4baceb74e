// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/dynamic_library.h"

#include "agent/agent_core_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace DynamicLibrary {

namespace {

// Opens the agent core and finds its functions through the Windows or POSIX loader. open() gives
// the handle that symbol() needs; both turn a null result into AgentCoreLoadError, calling
// loaderError() at once, before another system call can replace the pending error.
std::string loaderError()
{
#ifdef _WIN32
    wchar_t *buffer = nullptr;
    const DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, GetLastError(), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0) {
        // The first call measures and the second fills, because UTF-8 can need more bytes than
        // there are wide characters: 缺 is one and takes three.
        const int size = WideCharToMultiByte(CP_UTF8, 0, buffer, int(length), nullptr, 0, nullptr, nullptr);
        text.resize(size);
        WideCharToMultiByte(CP_UTF8, 0, buffer, int(length), text.data(), size, nullptr, nullptr);
    }
    LocalFree(buffer);
    return text;
#else
    const char *text = dlerror();
    return text ? text : "";
#endif
}

}

std::string agentCoreFileName()
{
#if defined(_WIN32)
    return "vantrel.dll";
#elif defined(__APPLE__)
    return "libvantrel.dylib";
#else
    return "libvantrel.so";
#endif
}

void *open(const std::string &fileName)
{
#ifdef _WIN32
    // Length -1 includes the terminator in the count, so "a.dll" gives 6.
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, fileName.c_str(), -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, fileName.c_str(), -1, wide.data(), int(wide.size()));
    void *library = LoadLibraryW(wide.c_str());
#else
    // RTLD_NOW makes unresolved functions fail here rather than at a first call.
    void *library = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (!library) {
        const std::string reason = loaderError();
        throw AgentCoreLoadError("无法加载代理核心库 " + fileName + "：" + reason, fileName, reason);
    }
    return library;
}

void *symbol(void *library, const std::string &fileName, const char *name)
{
#ifdef _WIN32
    void *address = reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    // Clears any older error, so the text read after a null result belongs to this lookup.
    dlerror();
    void *address = dlsym(library, name);
#endif
    if (!address) {
        const std::string reason = std::string("缺少函数 ") + name + "：" + loaderError();
        throw AgentCoreLoadError("代理核心库 " + fileName + " " + reason, fileName, reason);
    }
    return address;
}

}
