// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "net_connection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;

// The few calls that differ between Winsock and POSIX sockets.
#ifdef _WIN32
using NativeSocket = SOCKET;
using PollEntry = WSAPOLLFD;
// Opens a TCP connection, adds TLS when the target asks for it, and moves bytes over it without
// ever blocking in a socket call. The constructor resolves, connects and shakes hands; writeAll
// and readSome then try their call first and wait only when it cannot proceed. Those waits meet in
// waitFor, which polls the connection's socket together with the waker's, so a cancel from another
// thread is noticed as well as a deadline. Small per-platform helpers hide the differences between
// Winsock and POSIX, and failures surface as NetError.
constexpr int kSendFlags = 0;
int lastError()
{
    return WSAGetLastError();
}
bool wouldBlock(int error)
{
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}
bool interrupted(int)
{
    return false;
}
void closeSocket(std::intptr_t s)
{
    closesocket(static_cast<NativeSocket>(s));
}
int pollSockets(PollEntry* entries, unsigned count, int ms)
{
    return WSAPoll(entries, count, ms);
}
bool makeNonBlocking(NativeSocket s)
{
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}
std::string errorText(int error)
{
    return "网络错误 " + std::to_string(error);
}
void ensureSockets()
{
    // A function-local static is initialized once even with several threads calling. A failed
    // start is remembered, and later calls throw too.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        throw NetError("无法初始化网络组件");
}
#else
using NativeSocket = int;
using PollEntry = pollfd;
#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif
int lastError()
{
    return errno;
}
bool wouldBlock(int error)
{
#if EAGAIN != EWOULDBLOCK
    // Compared separately only where the two values differ.
    if (error == EWOULDBLOCK)
        return true;
#endif
    // EINPROGRESS is how a non-blocking connect says it is under way, so connectTcp can use the
    // same test as send and recv.
    return error == EAGAIN || error == EINPROGRESS;
}
bool interrupted(int error)
{
    return error == EINTR;
}
void closeSocket(std::intptr_t s)
{
    ::close(static_cast<NativeSocket>(s));
}
int pollSockets(PollEntry* entries, unsigned count, int ms)
{
    return ::poll(entries, count, ms);
}
bool makeNonBlocking(NativeSocket s)
{
    const int flags = fcntl(s, F_GETFL, 0);
    return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
std::string errorText(int error)
{
    return std::strerror(error);
}
void ensureSockets()
{ }
#endif

// A socket that closes itself unless released; SIGPIPE is the caller's to keep away
// (MSG_NOSIGNAL on Linux, SO_NOSIGPIPE where there is no such flag).
NativeSocket openSocket(int family, int type)
{
    ensureSockets();
    const NativeSocket s = ::socket(family, type, 0);
#ifdef _WIN32
    if (s == INVALID_SOCKET)
#else
    if (s < 0)
#endif
        throw NetError("无法创建套接字：" + errorText(lastError()));
#ifdef SO_NOSIGPIPE
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    // Non-blocking mode is what makes deadlines and cancelling work: a blocking connect, send or
    // recv would sit in the system call and look at neither.
    if (!makeNonBlocking(s)) {
        closeSocket(static_cast<std::intptr_t>(s));
        throw NetError("无法创建套接字");
    }
    // The handle is returned bare, so the caller owns it and has to close it.
    return s;
}

// A name lookup that a stop need not wait for: getaddrinfo cannot be interrupted,
// so it runs on a thread of its own that ends on its own, sharing only this.
struct Lookup {
    // Guards the fields below while the lookup thread may still write them.
    std::mutex mutex;
    bool done = false;
    int error = 0;
    addrinfo* result = nullptr;
    // Runs when the last holder lets go, be it the connection or the lookup thread, so the
    // addresses of an abandoned lookup are freed too.
    ~Lookup()
    {
        if (result != nullptr)
            freeaddrinfo(result);
    }
};

std::string lookupErrorText(int error)
{
#ifdef _WIN32
    return "无法解析主机名（" + std::to_string(error) + "）";
#else
    return std::string("无法解析主机名：") + gai_strerror(error);
#endif
}

int remainingMs(Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A passed deadline gives 0, and so does less than a millisecond left. The upper bound keeps
    // the value within int; callers loop, so a longer wait simply continues.
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

std::string tlsErrorText()
{
    const unsigned long error = ERR_get_error();
    // The error queue belongs to the thread, and entries left in it would distort what
    // SSL_get_error and the next message report.
    ERR_clear_error();
    if (error == 0)
        return "TLS 握手失败";
    char text[256];
    ERR_error_string_n(error, text, sizeof text);
    return std::string("TLS 错误：") + text;
}

// One context for the process: the system's trust store, TLS 1.2 or newer.
SSL_CTX* tlsContext()
{
    static SSL_CTX* const context = [] {
        SSL_CTX* created = SSL_CTX_new(TLS_client_method());
        if (created != nullptr) {
            SSL_CTX_set_min_proto_version(created, TLS1_2_VERSION);
            // With this mode a client handshake fails when the server's certificate does not
            // verify. Every SSL made from the context inherits it.
            SSL_CTX_set_verify(created, SSL_VERIFY_PEER, nullptr);
            SSL_CTX_set_default_verify_paths(created);
        }
        return created;
    }();
    if (context == nullptr)
        throw NetError("无法初始化 TLS");
    return context;
}

bool isIpLiteral(const std::string& host)
{
    // Sized for an IPv6 address, the larger of the two.
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

} // namespace

Waker::Waker()
{
    const NativeSocket s = openSocket(AF_INET, SOCK_DGRAM);
    // The port stays 0, so bind lets the system choose a free one; getsockname then writes it into
    // address for the connect.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bound and connected to itself: wake() sends to its own port and nobody
    // else's datagrams are read.
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closeSocket(static_cast<std::intptr_t>(s));
        throw NetError("无法初始化网络组件");
    }
    socket_ = static_cast<std::intptr_t>(s);
}

Waker::~Waker()
{
    closeSocket(socket_);
}

// Set the cancelled flag before calling this. In the other order a waiter could drain the
// datagram, see the flag still clear and go back to polling.
void Waker::wake() noexcept
{
    const char byte = 1;
    send(static_cast<NativeSocket>(socket_), &byte, 1, kSendFlags);
}

void Waker::drain() noexcept
{
    char bytes[64];
    // Ends because the socket is non-blocking: recv fails once the queue is empty. Several
    // wake-ups thus collapse into one.
    while (recv(static_cast<NativeSocket>(socket_), bytes, sizeof bytes, 0) > 0) { }
}

NetConnection::NetConnection(
    const HttpTarget& target, std::shared_ptr<Waker> waker, const std::atomic<bool>& cancelled, Deadline deadline)
    : waker_(std::move(waker))
    , cancelled_(cancelled)
{
    // A constructor that throws gets no destructor call, so the partly built connection is
    // released here. socket_ can be -1 if the lookup failed or every address was refused.
    try {
        connectTcp(target, deadline);
        if (target.tls)
            startTls(target, deadline);
    } catch (...) {
        if (ssl_ != nullptr)
            SSL_free(ssl_);
        if (socket_ != -1)
            closeSocket(socket_);
        throw;
    }
}

NetConnection::~NetConnection()
{
    // SSL_set_fd leaves the descriptor with its owner, so SSL_free does not close it and the
    // socket needs its own close.
    if (ssl_ != nullptr)
        SSL_free(ssl_);
    closeSocket(socket_);
}

void NetConnection::connectTcp(const HttpTarget& target, Deadline deadline)
{
    auto lookup = std::make_shared<Lookup>();
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    // With AI_NUMERICHOST getaddrinfo only parses an address and asks no name server, so it can
    // run on this thread. A real host name fails here and goes to the lookup thread.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    if (getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &lookup->result) != 0) {
        lookup->result = nullptr;
        hints.ai_flags = AI_NUMERICSERV;
        // Called here because an exception escaping the detached thread would terminate the
        // process.
        ensureSockets();
        // Everything is captured by value: after a cancel or timeout this connection may be gone
        // while getaddrinfo is still running.
        std::thread([lookup, hints, host = target.host, port = target.port, waker = waker_] {
            addrinfo* result = nullptr;
            const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
            {
                const std::lock_guard lock(lookup->mutex);
                lookup->error = error;
                lookup->result = error == 0 ? result : nullptr;
                lookup->done = true;
            }
            // Sent after done is set. If the waiter is not polling yet, the datagram stays queued
            // and ends its next poll.
            waker->wake();
        }).detach();
        for (;;) {
            {
                const std::lock_guard lock(lookup->mutex);
                if (lookup->done)
                    break;
            }
            PollEntry entry { static_cast<NativeSocket>(waker_->handle()), POLLIN, 0 };
            if (cancelled_.load())
                throw NetError("已取消");
            if (Clock::now() >= deadline)
                throw NetError("解析主机名超时");
            // At most a second per poll, so the flag and the deadline are looked at again even
            // without a wake-up.
            pollSockets(&entry, 1, std::min(remainingMs(deadline), 1000));
            waker_->drain();
        }
        // No lock needed: done was seen under the mutex, and the thread writes nothing after it.
        if (lookup->error != 0)
            throw NetError(lookupErrorText(lookup->error));
    }

    std::string failure = "无法连接到服务器";
    // Addresses are tried in turn under one shared deadline. A refused one leads to the next, but
    // a timeout or cancel thrown by waitFor ends the whole attempt. If none works, the last error
    // is reported.
    for (const addrinfo* address = lookup->result; address != nullptr; address = address->ai_next) {
        const NativeSocket s = openSocket(address->ai_family, address->ai_socktype);
        // Stored at once, because waitFor polls socket_ and the constructor's cleanup closes it if
        // the wait throws.
        socket_ = static_cast<std::intptr_t>(s);
        int on = 1;
        // Sends small writes right away instead of holding them back to be merged.
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        int error = 0;
        if (::connect(s, address->ai_addr, static_cast<socklen_t>(address->ai_addrlen)) != 0) {
            error = lastError();
            if (wouldBlock(error)) {
                waitFor(Want::Write, deadline);
                socklen_t length = sizeof error;
                // Writable only means the attempt is over; SO_ERROR tells how it ended, with 0 for
                // connected.
                getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
            }
        }
        if (error == 0)
            return;
        failure = "无法连接到服务器：" + errorText(error);
        closeSocket(socket_);
        // Marks it as closed, so the constructor's cleanup does not close the handle a second
        // time.
        socket_ = -1;
    }
    throw NetError(failure);
}

void NetConnection::startTls(const HttpTarget& target, Deadline deadline)
{
    ssl_ = SSL_new(tlsContext());
    if (ssl_ == nullptr || SSL_set_fd(ssl_, static_cast<int>(socket_)) != 1)
        throw NetError(tlsErrorText());
    // An address is matched against the certificate's IP entries and sent without SNI, which
    // carries only DNS names. A name is sent as SNI, so the server can pick its certificate, and
    // is then matched against it.
    if (isIpLiteral(target.host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), target.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl_, target.host.c_str());
        SSL_set1_host(ssl_, target.host.c_str());
    }
    for (;;) {
        const int result = SSL_connect(ssl_);
        if (result == 1)
            return;
        // Looked at before waitForTls so that a rejected certificate is reported with its own
        // reason. Until one has been checked the result is X509_V_OK, and the handshake just goes
        // on.
        if (const long verified = SSL_get_verify_result(ssl_); verified != X509_V_OK)
            throw NetError(std::string("证书无效：") + X509_verify_cert_error_string(verified));
        waitForTls(result, deadline);
    }
}

void NetConnection::waitFor(Want want, Deadline deadline)
{
    for (;;) {
        if (cancelled_.load())
            throw NetError("已取消");
        // Recomputed on every round, so interruptions and wake-ups do not extend the deadline.
        const int ms = remainingMs(deadline);
        if (ms == 0)
            throw NetError(want == Want::Read ? "等待应答超时" : "连接超时");
        PollEntry entries[2] = {
            { static_cast<NativeSocket>(socket_), static_cast<short>(want == Want::Read ? POLLIN : POLLOUT), 0 },
            { static_cast<NativeSocket>(waker_->handle()), POLLIN, 0 },
        };
        if (pollSockets(entries, 2, ms) < 0) {
            if (interrupted(lastError()))
                continue;
            throw NetError("网络等待失败：" + errorText(lastError()));
        }
        // Emptied so that an old datagram does not end the next poll at once; the top of the loop
        // then reads the flag.
        if (entries[1].revents != 0)
            waker_->drain();
        // Errors and hang-ups count as ready too: the caller's next socket call reports them.
        if (entries[0].revents != 0)
            return;
    }
}

void NetConnection::waitForTls(int result, Deadline deadline)
{
    // OpenSSL decides the direction, not the caller: a write may first have to read, and the other
    // way round.
    switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ:
        waitFor(Want::Read, deadline);
        return;
    case SSL_ERROR_WANT_WRITE:
        waitFor(Want::Write, deadline);
        return;
    default:
        throw NetError(tlsErrorText());
    }
}

void NetConnection::writeAll(std::string_view data, Deadline deadline)
{
    while (!data.empty()) {
        // Pieces of at most 1 MiB (1 << 20 = 1048576 bytes) fit the int that SSL_write takes.
        const int chunk = static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20));
        if (ssl_ != nullptr) {
            const int written = SSL_write(ssl_, data.data(), chunk);
            if (written <= 0) {
                // data is not advanced, so the retry passes the same pointer and length, as
                // OpenSSL requires after an unfinished write.
                waitForTls(written, deadline);
                continue;
            }
            data.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        const auto sent = send(static_cast<NativeSocket>(socket_), data.data(), chunk, kSendFlags);
        if (sent < 0) {
            const int error = lastError();
            if (!wouldBlock(error))
                throw NetError("发送失败：" + errorText(error));
            waitFor(Want::Write, deadline);
            continue;
        }
        // send may accept only part of the piece; the loop carries on with the rest.
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::size_t NetConnection::readSome(char* buffer, std::size_t size, Deadline deadline)
{
    // size must be above 0: on a plain socket an empty read returns 0, which callers take for a
    // closed stream.
    const int chunk = static_cast<int>(std::min<std::size_t>(size, 1 << 20));
    for (;;) {
        if (ssl_ != nullptr) {
            // Tried before any wait, since OpenSSL may already hold decrypted bytes that a poll on
            // the socket would not show.
            const int read = SSL_read(ssl_, buffer, chunk);
            if (read > 0)
                return static_cast<std::size_t>(read);
            const int error = SSL_get_error(ssl_, read);
            // The peer's TLS close notice returns 0, as does a system-level end that left nothing
            // in the error queue.
            if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0))
                return 0;
            waitForTls(read, deadline);
            continue;
        }
        const auto received = recv(static_cast<NativeSocket>(socket_), buffer, chunk, 0);
        if (received >= 0)
            return static_cast<std::size_t>(received);
        const int error = lastError();
        if (!wouldBlock(error))
            throw NetError("接收失败：" + errorText(error));
        waitFor(Want::Read, deadline);
    }
}

} // namespace vantrel
