// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "transfer_failure.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

struct HeartbeatResult {
    bool accepted = false; // the console responded 200
    std::string failure; // why not, when not accepted
};

// Time limits of one heartbeat; the app keeps the defaults, tests shorten them.
struct HeartbeatLimits {
    std::chrono::milliseconds connect { 10'000 };
    std::chrono::milliseconds request { 20'000 };
    // Seconds without a byte before the response counts as stalled.
    std::chrono::seconds stalled { 10 };
};

// Posts heartbeats to one URL through libcurl, which keeps the connection (and its
// TLS session) between them, reads the proxy variables, falls back over every
// address of the name and frames HTTP. A send() in progress gives up as soon as the
// shared cancel flag is set and interrupt() is called.
class HeartbeatClient {
public:
    // Headers beyond this, or a body beyond kMaxBody, end the response as an error.
    static constexpr std::size_t kMaxHeader = 16 * 1024;
    static constexpr std::size_t kMaxBody = 1024 * 1024;

    // Throws std::runtime_error when libcurl cannot be set up.
    HeartbeatClient(
        const std::string& url, const std::string& token, HeartbeatLimits limits, const std::atomic<bool>& cancelled);
    ~HeartbeatClient();
    HeartbeatClient(const HeartbeatClient&) = delete;
    HeartbeatClient& operator=(const HeartbeatClient&) = delete;

    HeartbeatResult send(const std::string& body);

    // Safe from any thread: wakes a send() that is waiting on the network.
    void interrupt();

private:
    struct EasyDeleter {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct MultiDeleter {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    struct ListDeleter {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static int onReady(void* self, char*, char*, int, int);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    void configure(const std::string& url, HeartbeatLimits limits);
    // Runs the added transfer until it ends or a stop is asked.
    CURLcode perform();
    TransferFacts facts(CURLcode code) const;

    const std::atomic<bool>& cancelled_;
    std::unique_ptr<CURLM, MultiDeleter> multi_;
    std::unique_ptr<CURL, EasyDeleter> easy_;
    std::unique_ptr<curl_slist, ListDeleter> headers_;
    bool tls_ = false;
    // Of the response in progress.
    std::size_t headerBytes_ = 0;
    std::size_t bodyBytes_ = 0;
    const char* refusal_ = nullptr;
    std::optional<std::string> contentLength_;
    bool requestReady_ = false;
    char error_[CURL_ERROR_SIZE] {};
};

} // namespace vantrel
