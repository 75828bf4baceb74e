// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "transfer_failure.h"

namespace vantrel {
namespace {

// Tests the phases in the order a transfer goes through them, so the first one not completed gives
// the text. Connected with TLS but not handshaken names the handshake; without TLS the handshake
// flag is ignored and the wait for the answer is named.
const char* timeoutText(const TransferFacts& facts)
{
    if (!facts.connected)
        return "连接超时";
    if (facts.tls && !facts.handshaken)
        return "TLS 握手超时";
    return "等待应答超时";
}

const char* summary(const TransferFacts& facts)
{
    switch (facts.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return "无法解析主机名";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "无法解析代理主机名";
    case CURLE_COULDNT_CONNECT:
        return "无法连接到服务器";
    case CURLE_OPERATION_TIMEDOUT:
        return timeoutText(facts);
    case CURLE_PEER_FAILED_VERIFICATION:
        return "证书无效";
    case CURLE_SSL_CONNECT_ERROR:
        return "TLS 握手失败";
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ENGINE_INITFAILED:
        return "TLS 设置错误";
    case CURLE_FILESIZE_EXCEEDED:
        return "应答过大";
    case CURLE_GOT_NOTHING:
        return "服务器关闭了连接";
    case CURLE_PARTIAL_FILE:
        return "应答不完整";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "应答格式无效";
    case CURLE_SEND_ERROR:
        return "发送失败";
    case CURLE_RECV_ERROR:
        return "接收失败";
    case CURLE_TOO_MANY_REDIRECTS:
        return "重定向过多";
    case CURLE_ABORTED_BY_CALLBACK:
        return "已取消";
    // Codes without a case of their own end here, so the result is never null and can start a
    // std::string.
    default:
        return "网络错误";
    }
}

} // namespace

std::string transferFailure(const TransferFacts& facts)
{
    // A refusal replaces the whole line: neither the code nor the detail is looked at.
    if (facts.refusal != nullptr)
        return facts.refusal;
    std::string line = summary(facts);
    line += "：";
    // An empty detail falls back to libcurl's general text for the code, so something follows the
    // colon in either case.
    line += facts.detail.empty() ? curl_easy_strerror(facts.code) : facts.detail;
    return line;
}

} // namespace vantrel
