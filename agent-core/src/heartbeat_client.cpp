// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "heartbeat_client.h"

#include "curl_global.h"

#include <stdexcept>

namespace vantrel {
namespace {

constexpr long kConnectTimeoutMs = 10'000;
constexpr long kTotalTimeoutMs = 20'000;
// Upper bound of one wait; interrupt() ends it sooner.
constexpr int kPollTimeoutMs = 1'000;

std::size_t discardBody(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

int abortWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

curl_slist* appendHeader(curl_slist* list, const std::string& header)
{
    curl_slist* extended = curl_slist_append(list, header.c_str());
    if (extended == nullptr) {
        curl_slist_free_all(list);
        throw std::bad_alloc();
    }
    return extended;
}

} // namespace

HeartbeatClient::HeartbeatClient(const std::string& url, const std::string& token, const std::atomic<bool>& cancelled)
    : cancelled_(cancelled)
{
    ensureCurlGlobal();
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
    if (multi_ == nullptr || easy_ == nullptr) {
        curl_easy_cleanup(easy_);
        curl_multi_cleanup(multi_);
        throw std::runtime_error("无法初始化网络组件");
    }
    try {
        headers_ = appendHeader(nullptr, "Authorization: Bearer " + token);
        headers_ = appendHeader(headers_, "Content-Type: application/json");
    } catch (...) {
        curl_easy_cleanup(easy_);
        curl_multi_cleanup(multi_);
        throw;
    }

    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
    // The progress callback ends a transfer inside curl once cancelled; the
    // multi wakeup in interrupt() makes the poll notice without waiting.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, abortWhenCancelled);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancelled_));
#if LIBCURL_VERSION_NUM >= 0x075700
    // Without this, removing the handle during a name lookup joins curl's resolver
    // thread, so StopAgent would block the caller until the lookup gives up. The
    // resolver thread runs only libcurl code and ends on its own.
    curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
#endif
}

HeartbeatClient::~HeartbeatClient()
{
    curl_easy_cleanup(easy_);
    curl_multi_cleanup(multi_);
    curl_slist_free_all(headers_);
}

HeartbeatResult HeartbeatClient::send(const std::string& body)
{
    errorText_[0] = '\0';
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, body.c_str());
    if (const CURLMcode added = curl_multi_add_handle(multi_, easy_); added != CURLM_OK)
        return { false, curl_multi_strerror(added) };

    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    bool done = false;
    while (!done && !cancelled_.load()) {
        int active = 0;
        if (const CURLMcode performed = curl_multi_perform(multi_, &active); performed != CURLM_OK) {
            curl_multi_remove_handle(multi_, easy_);
            return { false, curl_multi_strerror(performed) };
        }
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (!done)
            curl_multi_poll(multi_, nullptr, 0, kPollTimeoutMs, nullptr);
    }
    curl_multi_remove_handle(multi_, easy_);

    if (result != CURLE_OK)
        return { false, errorText_[0] != '\0' ? std::string(errorText_) : curl_easy_strerror(result) };
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        return { false, "HTTP " + std::to_string(status) };
    return { true, {} };
}

void HeartbeatClient::interrupt()
{
    curl_multi_wakeup(multi_);
}

} // namespace vantrel
