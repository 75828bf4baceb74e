// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "command_line.h"
#include "dev_console_server.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

using namespace vantrel::devconsole;

namespace {

constexpr int kExitRefused = 2;

// Lines on stdout are read by scripts and tests, so each goes out whole and flushed.
void printLine(const std::string &line)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const CommandLine options = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (options.outcome == CommandLine::Outcome::Help) {
        std::cout << CommandLine::usage() << std::flush;
        return 0;
    }
    if (options.outcome == CommandLine::Outcome::Refused) {
        std::cerr << "vantrel-dev-console: " << options.error << "\n\n" << CommandLine::usage();
        return kExitRefused;
    }

    DevConsoleSettings settings;
    settings.dataDir = options.dataDir;
    settings.downloadsDir = options.downloadsDir;
    settings.codeSink = [](const std::string &email, const std::string &code) {
        printLine("one-time code for " + email + ": " + code);
    };
    try {
        if (options.siteFile)
            settings.site = SiteConfig::fromFile(*options.siteFile);
        if (options.downloadsDir && !std::filesystem::is_directory(*options.downloadsDir))
            throw std::runtime_error("--downloads " + options.downloadsDir->string() + " is not a folder");
    } catch (const std::exception &e) {
        std::cerr << "vantrel-dev-console: " << e.what() << '\n';
        return kExitRefused;
    }

    // Signals are taken by sigwait() below, not by a handler, so stopping the
    // server happens on an ordinary thread. The mask is set before any thread
    // exists so all of them inherit it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A reader that went away must not kill the console halfway through a line.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        DevConsoleServer server(std::move(settings));
        if (options.demoAccount)
            server.ensureAccount(options.demoAccount->email, options.demoAccount->password);

        const int port = server.bind(options.listen.bindHost, options.listen.port);
        if (port < 0) {
            std::cerr << "vantrel-dev-console: cannot listen on " << options.listen.url(options.listen.port)
                      << " (address in use?)\n";
            return 1;
        }
        printLine("vantrel-dev-console listening on " + options.listen.url(port));

        std::atomic<bool> served = true;
        std::thread serving([&] {
            served = server.serve();
            // Wakes the sigwait() below when serving ends on its own.
            kill(getpid(), SIGTERM);
        });
        int signal = 0;
        sigwait(&stopSignals, &signal);
        while (serving.joinable() && !server.isRunning() && served)
            std::this_thread::yield();
        server.stop();
        serving.join();
        return served ? 0 : 1;
    } catch (const std::exception &e) {
        std::cerr << "vantrel-dev-console: " << e.what() << '\n';
        return 1;
    }
}
