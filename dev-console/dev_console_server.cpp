// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "dev_console_server.h"

#include "account_rules.h"
#include "account_store.h"
#include "download_files.h"
#include "json_reply.h"
#include "node_api.h"
#include "node_store.h"
#include "otp_codes.h"
#include "sqlite_database.h"

#include <httplib.h>

#include <fstream>
#include <iostream>
#include <set>

namespace vantrel::devconsole {

namespace {

// Runs the console's HTTP server: it opens the stores on one database, routes requests to the
// account and node handlers, and streams downloads. The constructor builds everything and installs
// the routes, after which bind() has to succeed before serve() is called. Each request first
// passes a check on how its body is framed, then reaches its route. Refusals made here or by
// httplib itself end up as JSON messages through refuse().
constexpr std::size_t kDownloadChunkBytes = 64 * 1024;

// Supplies the message text for refusals that have no more specific one. Statuses not listed get a
// general text, so the reply still carries a message.
std::string_view defaultMessage(int status)
{
    switch (status) {
    case 400:
        return "请求无效";
    case 404:
        return "未找到";
    case 405:
        return "不支持该请求方法";
    case 411:
        return "请求内容必须带有 Content-Length";
    case 413:
        return "请求内容过大";
    case 415:
        return "不支持压缩的请求内容";
    case 500:
        return "服务器内部错误";
    default:
        return "请求失败";
    }
}

std::string contentTypeFor(const std::filesystem::path &file)
{
    const std::string extension = file.extension().string();
    if (extension == ".zip")
        return "application/zip";
    if (extension == ".json")
        return "application/json";
    // VERSION is matched by its whole name because it has no extension to go by.
    if (extension == ".txt" || file.filename() == "VERSION")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// httplib 0.11 holds the payload bound only against Content-Length: a chunked
// body, or one read until the connection closes, grows without limit, and a
// compressed one is inflated past the bound. Neither client sends such bodies.
// Returns the refusal status, 0 when the body may be read.
int unboundedBodyStatus(const httplib::Request &req)
{
    // Checked before the transfer encoding, so a request with both headers gets 415. The mere
    // presence of a header is enough, whatever its value.
    if (req.has_header("Content-Encoding"))
        return 415;
    if (req.has_header("Transfer-Encoding"))
        return 411;
    // The methods whose body httplib reads even without a length (a DELETE
    // without one has none).
    const bool bodyReadAnyway
        = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "PRI";
    if (bodyReadAnyway && !req.has_header("Content-Length"))
        return 411;
    return 0;
}

} // namespace

// The order matters: each store needs the open database, and the two API objects take references
// to the stores. AuthApi also keeps a reference to the site configuration inside m_settings, so
// m_settings must stay in place as long as m_auth exists.
DevConsoleServer::DevConsoleServer(DevConsoleSettings settings)
    : m_settings(std::move(settings))
{
    // The folder must exist before the database file inside it can be opened; SQLite does not
    // create missing folders.
    std::filesystem::create_directories(m_settings.dataDir);
    m_db = std::make_unique<SqliteDatabase>(m_settings.dataDir / kDatabaseFile);
    m_accounts = std::make_unique<AccountStore>(*m_db, PasswordHash(m_settings.passwordIterations));
    m_codes = std::make_unique<OtpCodes>(*m_db);
    m_nodes = std::make_unique<NodeStore>(*m_db);
    // Without a downloads folder this stays null, and serveDownload() answers 404 for every path.
    if (m_settings.downloadsDir)
        m_downloads = std::make_unique<DownloadFiles>(*m_settings.downloadsDir);
    m_auth = std::make_unique<AuthApi>(*m_accounts, *m_codes, m_settings.site, m_settings.clock, m_settings.codeSink);
    m_nodeApi = std::make_unique<NodeApi>(*m_accounts, *m_nodes, m_settings.clock);
    m_http = std::make_unique<httplib::Server>();
    installRoutes();
}

// Defaulted here because the unique_ptr members need their complete types, which the header only
// forward-declares. Members go in reverse order of declaration, so the HTTP server is destroyed
// before the objects its handlers use, and the database after the stores.
DevConsoleServer::~DevConsoleServer() = default;

void DevConsoleServer::ensureAccount(const std::string &email, const std::string &password)
{
    const std::string normalized = normalizeEmail(email);
    if (!m_accounts->findByEmail(normalized))
        m_accounts->create(normalized, normalized.substr(0, normalized.find('@')), password);
}

int DevConsoleServer::bind(const std::string &host, int port)
{
    // bind_to_any_port() returns the port it picked, which the caller needs for the URL.
    // bind_to_port() only reports success, so its result is turned into the port or -1.
    if (port == 0)
        return m_http->bind_to_any_port(host);
    return m_http->bind_to_port(host, port) ? port : -1;
}

bool DevConsoleServer::serve()
{
    // Serves on the socket that bind() opened, so bind() must have succeeded before.
    return m_http->listen_after_bind();
}

bool DevConsoleServer::isRunning() const
{
    return m_http->is_running();
}

void DevConsoleServer::stop()
{
    m_http->stop();
}

void DevConsoleServer::installRoutes()
{
    using httplib::Request;
    using httplib::Response;
    auto &http = *m_http;

    http.set_payload_max_length(m_settings.maxBodyBytes);
    // Runs before httplib reads the body, so a refused one is never read.
    http.set_pre_routing_handler([](const Request &req, Response &res) {
        const int status = unboundedBodyStatus(req);
        if (status == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        // The refused body is still unread on the connection, where its bytes would sit in front
        // of a next request, so the client is told not to reuse it.
        res.set_header("Connection", "close");
        refuse(res, status, defaultMessage(status));
        return httplib::Server::HandlerResponse::Handled;
    });
    // The timeout is in seconds. An idle connection occupies a worker thread of httplib while it
    // waits, so a short limit frees it soon.
    http.set_keep_alive_timeout(2);

    // These sets record which patterns have a GET or POST handler, so the loop below can fill in
    // the remaining methods. Register routes through get and post; a route added directly on http
    // would miss the 405 answers.
    std::set<std::string> getPaths;
    std::set<std::string> postPaths;
    auto get = [&](const std::string &pattern, httplib::Server::Handler handler) {
        getPaths.insert(pattern);
        http.Get(pattern, std::move(handler));
    };
    auto post = [&](const std::string &pattern, httplib::Server::Handler handler) {
        postPaths.insert(pattern);
        http.Post(pattern, std::move(handler));
    };

    get("/api/system/config/site",
        [this](const Request &, Response &res) { replyJson(res, m_settings.site.object()); });
    post("/api/auth/sign-up/email", [this](const Request &req, Response &res) { m_auth->signUp(req, res); });
    post("/api/auth/sign-in/email", [this](const Request &req, Response &res) { m_auth->signIn(req, res); });
    post("/api/auth/email-otp/send-verification-otp",
        [this](const Request &req, Response &res) { m_auth->sendCode(req, res); });
    post(
        "/api/auth/sign-in/email-otp", [this](const Request &req, Response &res) { m_auth->signInWithCode(req, res); });
    post("/api/node/group/local", [this](const Request &req, Response &res) { m_nodeApi->localGroup(req, res); });
    post("/api/node/heartbeat", [this](const Request &req, Response &res) { m_nodeApi->heartbeat(req, res); });
    get("/download/(.+)", [this](const Request &req, Response &res) { serveDownload(req.matches[1], res); });

    // A known path asked with the wrong method says so instead of a bare 404.
    const httplib::Server::Handler wrongMethod
        = [](const Request &, Response &res) { refuse(res, 405, defaultMessage(405)); };
    std::set<std::string> allPaths = getPaths;
    allPaths.insert(postPaths.begin(), postPaths.end());
    for (const auto &pattern : allPaths) {
        // "/api/node/heartbeat" is only in postPaths, so it gets the refusal for GET here, while
        // its POST handler stays untouched.
        if (!getPaths.contains(pattern))
            http.Get(pattern, wrongMethod);
        if (!postPaths.contains(pattern))
            http.Post(pattern, wrongMethod);
        http.Put(pattern, wrongMethod);
        http.Patch(pattern, wrongMethod);
        http.Delete(pattern, wrongMethod);
        http.Options(pattern, wrongMethod);
    }

    // Covers what httplib answers by itself (404, 413, 400) so that every
    // refusal carries a JSON message.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const Request &, Response &res) {
        // A body that is already there comes from a handler's own refusal and is kept, so its
        // specific message is not overwritten by the general one.
        if (res.body.empty())
            refuse(res, res.status, defaultMessage(res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_exception_handler([](const Request &req, Response &res, std::exception_ptr error) {
        // An exception_ptr cannot be inspected directly; rethrowing it is the way to reach what().
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            std::cerr << "vantrel-dev-console: " << req.method << ' ' << req.path << " failed: " << e.what()
                      << std::endl;
        } catch (...) {
            std::cerr << "vantrel-dev-console: " << req.method << ' ' << req.path << " failed" << std::endl;
        }
        // The client gets only the general text, while the details go to standard error.
        refuse(res, 500, defaultMessage(500));
    });
}

void DevConsoleServer::serveDownload(const std::string &relativePath, httplib::Response &res) const
{
    // A missing downloads folder and a path that resolve() rejects look the same to the client:
    // both give 404.
    const auto file = m_downloads ? m_downloads->resolve(relativePath) : std::nullopt;
    if (!file)
        return refuse(res, 404, defaultMessage(404));
    // httplib calls the content provider after this method has returned, so the stream must live
    // on with the lambda. It is shared because a std::function needs a copyable callable, and an
    // ifstream cannot be copied.
    auto stream = std::make_shared<std::ifstream>(*file, std::ios::binary);
    std::error_code error;
    const auto size = std::filesystem::file_size(*file, error);
    // The file may have vanished or be unreadable even though resolve() found it.
    if (!*stream || error)
        return refuse(res, 404, defaultMessage(404));

    res.set_content_provider(static_cast<std::size_t>(size), contentTypeFor(*file),
        [stream](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            // One call sends at most one chunk, and httplib calls again with the next offset until
            // the size is reached. A file of 150000 bytes goes out as 65536, 65536 and 18928
            // bytes, so memory use does not grow with the file.
            std::vector<char> buffer(std::min(length, kDownloadChunkBytes));
            // Seeking on each call makes the position follow the requested offset, which need not
            // start at zero when a client asks for a range.
            stream->seekg(static_cast<std::streamoff>(offset));
            stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = stream->gcount();
            // Reached when the file shrank after its size was taken. Returning false makes httplib
            // give up the response instead of asking again for bytes that do not exist.
            if (got <= 0)
                return false;
            return sink.write(buffer.data(), static_cast<std::size_t>(got));
        });
}

} // namespace vantrel::devconsole
