// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "heartbeat_client.h"

#include "http_url.h"
#include "network_socket.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace vantrel {
namespace {

void ensureCurl()
{
    static std::once_flag once;
    static CURLcode initialised = CURLE_OK;
    // Never cleaned up: a thread of the app may still be in libcurl when the process ends.
    std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initialised != CURLE_OK)
        throw std::runtime_error("无法初始化网络组件");
}

template <typename Value> void set(CURL* easy, CURLoption option, Value value)
{
    if (curl_easy_setopt(easy, option, value) != CURLE_OK)
        throw std::runtime_error("无法初始化网络组件");
}

// OpenSSL's own variables for another trust store, which the OpenSSL build of
// libcurl does not read by itself; the system's store otherwise.
void useTrust(CURL* easy)
{
#if defined(_WIN32) || defined(__APPLE__)
    // The platform's store rather than a file fixed when the package was built.
    curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0')
        set(easy, CURLOPT_CAINFO, file);
    if (const char* folder = std::getenv("SSL_CERT_DIR"); folder != nullptr && *folder != '\0')
        set(easy, CURLOPT_CAPATH, folder);
}

std::string trimmedValue(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first, last - first + 1));
}

} // namespace

HeartbeatClient::HeartbeatClient(
    const std::string& url, const std::string& token, HeartbeatLimits limits, const std::atomic<bool>& cancelled)
    : cancelled_(cancelled)
{
    ensureCurl();
    keepingDescriptorsPrivate([this] { multi_.reset(curl_multi_init()); });
    easy_.reset(curl_easy_init());
    if (!multi_ || !easy_)
        throw std::runtime_error("无法初始化网络组件");
    for (const std::string& header : { "Authorization: Bearer " + token, std::string("Content-Type: application/json"),
             std::string("Accept: */*"), std::string("Expect:") }) {
        curl_slist* list = curl_slist_append(headers_.get(), header.c_str());
        if (list == nullptr)
            throw std::runtime_error("无法初始化网络组件");
        // The list returned starts with the old head: it takes over, without a second owner.
        static_cast<void>(headers_.release());
        headers_.reset(list);
    }
    tls_ = url.size() >= 6 && (url[4] == 's' || url[4] == 'S');
    configure(url, limits);
}

HeartbeatClient::~HeartbeatClient() = default;

void HeartbeatClient::configure(const std::string& url, HeartbeatLimits limits)
{
    CURL* easy = easy_.get();
    set(easy, CURLOPT_URL, url.c_str());
    set(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // No signal handlers, no alarm(): the agent shares the app's process.
    set(easy, CURLOPT_NOSIGNAL, 1L);
    // A stop must not wait for a name lookup the system cannot interrupt.
    set(easy, CURLOPT_QUICK_EXIT, 1L);
    set(easy, CURLOPT_HTTPHEADER, headers_.get());
    set(easy, CURLOPT_POST, 1L);
    set(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    set(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.request.count()));
    set(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stalled.count()));
    set(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBody));
    set(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    set(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    useTrust(easy);
    set(easy, CURLOPT_OPENSOCKETFUNCTION, &openNetworkSocket);
    set(easy, CURLOPT_HEADERFUNCTION, &HeartbeatClient::onHeader);
    set(easy, CURLOPT_HEADERDATA, this);
    set(easy, CURLOPT_WRITEFUNCTION, &HeartbeatClient::onBody);
    set(easy, CURLOPT_WRITEDATA, this);
    set(easy, CURLOPT_NOPROGRESS, 0L);
    set(easy, CURLOPT_XFERINFOFUNCTION, &HeartbeatClient::onProgress);
    set(easy, CURLOPT_XFERINFODATA, this);
    set(easy, CURLOPT_PREREQFUNCTION, &HeartbeatClient::onReady);
    set(easy, CURLOPT_PREREQDATA, this);
    set(easy, CURLOPT_ERRORBUFFER, error_);
}

HeartbeatResult HeartbeatClient::send(const std::string& body)
{
    CURL* easy = easy_.get();
    headerBytes_ = 0;
    bodyBytes_ = 0;
    refusal_ = nullptr;
    contentLength_.reset();
    requestReady_ = false;
    error_[0] = '\0';
    set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(easy, CURLOPT_POSTFIELDS, body.c_str());
    if (curl_multi_add_handle(multi_.get(), easy) != CURLM_OK)
        return { false, "无法初始化网络组件" };
    const CURLcode code = perform();
    // Removing a transfer that has not ended closes its connection; a finished one
    // stays in the cache for the next heartbeat.
    curl_multi_remove_handle(multi_.get(), easy);
    if (code != CURLE_OK)
        return { false, transferFailure(facts(code)) };
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200)
        return { true, {} };
    return { false, "HTTP " + std::to_string(status) };
}

CURLcode HeartbeatClient::perform()
{
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi_.get(), &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
            if (message->msg == CURLMSG_DONE)
                return message->data.result;
        }
        if (cancelled_.load())
            return CURLE_ABORTED_BY_CALLBACK;
        curl_multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
    }
}

TransferFacts HeartbeatClient::facts(CURLcode code) const
{
    // The peer's address is known once a TCP connection stood; the request is
    // about to go once every handshake is done.
    const char* peer = nullptr;
    curl_easy_getinfo(easy_.get(), CURLINFO_PRIMARY_IP, &peer);
    return { code, error_, refusal_, tls_, peer != nullptr && *peer != '\0', requestReady_ };
}

std::size_t HeartbeatClient::onHeader(char* data, std::size_t size, std::size_t count, void* self)
{
    // Every header line of the exchange counts, those of interim responses
    // included: nothing the console sends goes uncounted.
    auto* client = static_cast<HeartbeatClient*>(self);
    const std::string_view line(data, size * count);
    client->headerBytes_ += line.size();
    if (client->headerBytes_ > kMaxHeader) {
        client->refusal_ = "应答头过大";
        return 0;
    }
    // libcurl takes the last of several lengths; two that disagree leave the end
    // of the response to guesswork, which a proxy on the way may guess otherwise.
    if (startsWithNoCase(line, "HTTP/")) {
        client->contentLength_.reset();
    } else if (startsWithNoCase(line, "Content-Length:")) {
        const std::string value = trimmedValue(line.substr(15));
        if (client->contentLength_ && *client->contentLength_ != value) {
            client->refusal_ = "应答格式无效：长度不一致";
            return 0;
        }
        client->contentLength_ = value;
    }
    return line.size();
}

std::size_t HeartbeatClient::onBody(char*, std::size_t size, std::size_t count, void* self)
{
    // A heartbeat needs only the status: the body is counted and dropped.
    auto* client = static_cast<HeartbeatClient*>(self);
    client->bodyBytes_ += size * count;
    if (client->bodyBytes_ > kMaxBody) {
        client->refusal_ = "应答过大";
        return 0;
    }
    return size * count;
}

int HeartbeatClient::onReady(void* self, char*, char*, int, int)
{
    static_cast<HeartbeatClient*>(self)->requestReady_ = true;
    return CURL_PREREQFUNC_OK;
}

int HeartbeatClient::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<HeartbeatClient*>(self)->cancelled_.load() ? 1 : 0;
}

void HeartbeatClient::interrupt()
{
    curl_multi_wakeup(multi_.get());
}

} // namespace vantrel
