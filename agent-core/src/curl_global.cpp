// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "curl_global.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

namespace vantrel {
namespace {

// A namespace-scope object is built when the library loads, before any agent
// exists, so it is destroyed after the last agent stopped using curl.
class CurlGlobal {
public:
    void ensure()
    {
        std::call_once(once_, [this] { result_ = curl_global_init(CURL_GLOBAL_DEFAULT); });
        if (result_ != CURLE_OK)
            throw std::runtime_error(curl_easy_strerror(result_));
    }

    ~CurlGlobal()
    {
        if (result_ == CURLE_OK)
            curl_global_cleanup();
    }

private:
    std::once_flag once_;
    CURLcode result_ = CURLE_FAILED_INIT;
};

CurlGlobal curlGlobal;

} // namespace

void ensureCurlGlobal()
{
    curlGlobal.ensure();
}

} // namespace vantrel
