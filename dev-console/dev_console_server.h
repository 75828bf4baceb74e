// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "auth_api.h"
#include "clock.h"
#include "password_hash.h"
#include "site_config.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace vantrel::devconsole {

class AccountStore;
class DownloadFiles;
class NodeApi;
class NodeStore;
class OtpCodes;
class SqliteDatabase;

struct DevConsoleSettings {
    std::filesystem::path dataDir;
    SiteConfig site = SiteConfig::defaults();
    std::optional<std::filesystem::path> downloadsDir;
    int passwordIterations = PasswordHash::kDefaultIterations;
    Clock clock = [] { return std::chrono::system_clock::now(); };
    // Stands in for the mail server: receives every one-time code issued.
    CodeSink codeSink;
    std::size_t maxBodyBytes = 64 * 1024;
};

// The whole console in one object, so tests can run it in-process:
// bind() to a loopback port, serve() on some thread, stop() from another.
class DevConsoleServer
{
public:
    static constexpr const char *kDatabaseFile = "dev-console.sqlite3";

    // Creates the data folder and database if needed; throws std::runtime_error
    // or std::filesystem::filesystem_error when that fails.
    explicit DevConsoleServer(DevConsoleSettings settings);
    ~DevConsoleServer();

    // Creates the account unless the e-mail already has one (kept as it is).
    void ensureAccount(const std::string &email, const std::string &password);

    // Port 0 picks a free one. Returns the bound port, or -1.
    int bind(const std::string &host, int port);
    // Blocks until stop(); false if serving failed.
    bool serve();
    bool isRunning() const;
    void stop();

private:
    void installRoutes();
    void serveDownload(const std::string &relativePath, httplib::Response &res) const;

    DevConsoleSettings m_settings;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<OtpCodes> m_codes;
    std::unique_ptr<NodeStore> m_nodes;
    std::unique_ptr<DownloadFiles> m_downloads;
    std::unique_ptr<AuthApi> m_auth;
    std::unique_ptr<NodeApi> m_nodeApi;
    std::unique_ptr<httplib::Server> m_http;
};

} // namespace vantrel::devconsole
