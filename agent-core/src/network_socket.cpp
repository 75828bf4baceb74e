// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "network_socket.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vantrel {

curl_socket_t openNetworkSocket(void*, curlsocktype, curl_sockaddr* address)
{
#ifdef _WIN32
    return WSASocketW(address->family, address->socktype, address->protocol, nullptr, 0,
        WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
#elif defined(SOCK_CLOEXEC)
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
#else
    const int s = socket(address->family, address->socktype, address->protocol);
    if (s >= 0 && fcntl(s, F_SETFD, FD_CLOEXEC) != 0) {
        close(s);
        return CURL_SOCKET_BAD;
    }
    return s;
#endif
}

} // namespace vantrel
