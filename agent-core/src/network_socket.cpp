// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "network_socket.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <set>

namespace vantrel {
namespace {

// The open descriptors that a program started now would inherit.
std::set<int> inheritable()
{
    std::set<int> found;
#ifdef __linux__
    // On Linux this directory holds one entry per open descriptor, named by its number.
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return found;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        // Drops "." and "..", where no number is read, and the descriptor of this listing itself,
        // which closedir ends.
        if (end == entry->d_name || *end != '\0' || descriptor == dirfd(folder))
            continue;
        const int flags = fcntl(static_cast<int>(descriptor), F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0)
            found.insert(static_cast<int>(descriptor));
    }
    closedir(folder);
#endif
    return found;
}

} // namespace

curl_socket_t openNetworkSocket(void*, curlsocktype, curl_sockaddr* address)
{
#ifdef _WIN32
    return WSASocketW(address->family, address->socktype, address->protocol, nullptr, 0,
        WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
#elif defined(SOCK_CLOEXEC)
    // The flag is part of the creating call, so no other thread can start a program between the
    // socket's birth and its marking.
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
#else
    const int s = socket(address->family, address->socktype, address->protocol);
    // A socket that cannot be marked is closed and reported as a failed open, so libcurl does not
    // get an unmarked one.
    if (s >= 0 && fcntl(s, F_SETFD, FD_CLOEXEC) != 0) {
        close(s);
        return CURL_SOCKET_BAD;
    }
    return s;
#endif
}

void keepingDescriptorsPrivate(const std::function<void()>& open)
{
    const std::set<int> before = inheritable();
    open();
#ifndef _WIN32
    for (const int descriptor : inheritable()) {
        // Only numbers that were not inheritable before are marked. With {0, 1, 2} before and {0,
        // 1, 2, 7, 8} after, 7 and 8 get the flag and the standard streams stay inheritable.
        if (before.count(descriptor) == 0)
            fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    }
#endif
}

} // namespace vantrel
