// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "dev_console_server.h"

#include <httplib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// A clock the tests move by hand.
class ManualClock
{
public:
    vantrel::devconsole::Clock function();
    void advance(std::chrono::seconds by) { m_offsetSeconds += by.count(); }

private:
    const std::chrono::system_clock::time_point m_start = std::chrono::system_clock::now();
    std::shared_ptr<std::atomic<long long>> m_offset = std::make_shared<std::atomic<long long>>(0);
    std::atomic<long long> &m_offsetSeconds = *m_offset;
};

// Stands in for the mailbox: the last code issued per e-mail.
class CodeBook
{
public:
    vantrel::devconsole::CodeSink sink();
    std::optional<std::string> last(const std::string &email) const;

private:
    struct Codes {
        mutable std::mutex mutex;
        std::map<std::string, std::string> byEmail;
    };
    std::shared_ptr<Codes> m_codes = std::make_shared<Codes>();
};

// A client for a console on 127.0.0.1. The timeouts leave room for a console
// built with sanitizers on a loaded machine: a slow answer is not the fault
// these tests look for, a missing one is.
httplib::Client loopbackClient(int port);

// The console serving on an ephemeral 127.0.0.1 port for as long as this lives.
class RunningConsole
{
public:
    explicit RunningConsole(vantrel::devconsole::DevConsoleSettings settings);
    ~RunningConsole();
    RunningConsole(const RunningConsole &) = delete;
    RunningConsole &operator=(const RunningConsole &) = delete;

    int port() const { return m_port; }
    httplib::Client client() const;
    vantrel::devconsole::DevConsoleServer &server() { return *m_server; }

private:
    std::unique_ptr<vantrel::devconsole::DevConsoleServer> m_server;
    std::thread m_thread;
    std::atomic<bool> m_serveReturned = false;
    int m_port = -1;
};
