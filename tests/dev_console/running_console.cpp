// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "running_console.h"

#include <stdexcept>

vantrel::devconsole::Clock ManualClock::function()
{
    // The lambda shares the offset and copies the start, so it follows later advance() calls and
    // does not need this object to stay alive. The offset is atomic because the console may read
    // it from another thread.
    return [start = m_start, offset = m_offset] { return start + std::chrono::seconds(offset->load()); };
}

vantrel::devconsole::CodeSink CodeBook::sink()
{
    // The console may call this from its own threads, hence the lock. A newer code overwrites the
    // older one.
    return [codes = m_codes](const std::string &email, const std::string &code) {
        const std::lock_guard lock(codes->mutex);
        codes->byEmail[email] = code;
    };
}

std::optional<std::string> CodeBook::last(const std::string &email) const
{
    const std::lock_guard lock(m_codes->mutex);
    const auto it = m_codes->byEmail.find(email);
    if (it == m_codes->byEmail.end())
        return std::nullopt;
    return it->second;
}

RunningConsole::RunningConsole(vantrel::devconsole::DevConsoleSettings settings)
    : m_server(std::make_unique<vantrel::devconsole::DevConsoleServer>(std::move(settings)))
{
    m_port = m_server->bind("127.0.0.1", 0);
    if (m_port <= 0)
        throw std::runtime_error("cannot bind the console to a loopback port");
    // The flag ends the wait below even if serve() returns at once.
    m_thread = std::thread([this] {
        m_server->serve();
        m_serveReturned = true;
    });
    // stop() only takes effect once the accept loop runs.
    while (!m_server->isRunning() && !m_serveReturned)
        std::this_thread::yield();
}

RunningConsole::~RunningConsole()
{
    // The thread uses this object, so it must be joined before the members are destroyed.
    m_server->stop();
    m_thread.join();
}

httplib::Client loopbackClient(int port)
{
    httplib::Client client("127.0.0.1", port);
    // Paths go out as written, so that a test's %2e is not encoded again.
    client.set_url_encode(false);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    return client;
}

httplib::Client RunningConsole::client() const
{
    return loopbackClient(m_port);
}
