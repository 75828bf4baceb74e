// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "http_response.h"

#include <algorithm>
#include <cctype>

namespace vantrel {
namespace {

// Parses one HTTP answer piece by piece, however the reads happen to split it. Header bytes
// collect in buffer_ until the blank line arrives; parseHeaders then picks the way the body ends,
// and feedBody steps through the body states until the answer is done or the input runs out. After
// the headers, buffer_ is reused for a partly received chunk line, and remaining_ holds what is
// left of the current length or chunk. Bad syntax and sizes over the caps throw, while a stream
// that closes is settled by finishAtEnd.
std::string lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The back also loses '\r', because takeLine cuts at '\n' and leaves the carriage return on
    // the line.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::uint64_t number(std::string_view text, int base)
{
    text = trimmed(text);
    // Fifteen digits keep the sum below from overflowing: even in base 16 the largest value is
    // under 2^60. Signs and inner spaces fail as non-digits.
    if (text.empty() || text.size() > 15)
        throw HttpResponseError("应答格式无效");
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
            ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
            : -1;
        if (digit < 0)
            throw HttpResponseError("应答格式无效");
        // For "1a" in base 16: 0 * 16 + 1 = 1, then 1 * 16 + 10 = 26.
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return value;
}

} // namespace

bool HttpResponse::feed(std::string_view bytes)
{
    if (state_ == Body::Headers) {
        const std::size_t seen = buffer_.size();
        buffer_.append(bytes);
        // The blank line may straddle two reads, so the search backs up three bytes. With "\r\n\r"
        // already buffered and "\n" arriving, the match starts in the old bytes.
        const std::size_t end = buffer_.find("\r\n\r\n", seen >= 3 ? seen - 3 : 0);
        // The cap holds for a header whose end came in the same read as the bytes
        // that took it over, not only for one still arriving.
        if ((end == std::string::npos ? buffer_.size() : end + 4) > kMaxHeader)
            throw HttpResponseError("应答头过大");
        if (end == std::string::npos)
            return false;
        // Copied out before the resize drops these body bytes. The resize keeps the last header's
        // own "\r\n", so parseHeaders finds an end for every line.
        const std::string rest = buffer_.substr(end + 4);
        buffer_.resize(end + 2);
        parseHeaders();
        // Must be empty before feedBody, since takeLine appends chunk lines to it.
        buffer_.clear();
        bytes = rest;
        return feedBody(bytes);
    }
    return feedBody(bytes);
}

void HttpResponse::parseHeaders()
{
    std::string_view head = buffer_;
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view statusLine = head.substr(0, lineEnd);
    // "HTTP/1.1 200" is the shortest status line, 12 characters: the minor version at index 7, a
    // space at 8, the code at 9 to 11. The length test comes first so the indexing stays in range.
    if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || statusLine[8] != ' ')
        throw HttpResponseError("应答不是 HTTP/1.1");
    status_ = static_cast<int>(number(statusLine.substr(9, 3), 10));
    // HTTP/1.1 connections persist by default and 1.0 ones do not; a Connection header below can
    // override either.
    keepAlive_ = statusLine[7] == '1';
    head.remove_prefix(lineEnd + 2);

    bool chunked = false;
    bool hasLength = false;
    std::uint64_t length = 0;
    while (!head.empty()) {
        const std::size_t end = head.find("\r\n");
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(std::min(end + 2, head.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            throw HttpResponseError("应答格式无效");
        const std::string name = lower(trimmed(line.substr(0, colon)));
        const std::string value = lower(trimmed(line.substr(colon + 1)));
        if (name == "content-length") {
            length = number(value, 10);
            hasLength = true;
        } else if (name == "transfer-encoding") {
            chunked = value.find("chunked") != std::string::npos;
        } else if (name == "connection") {
            if (value.find("close") != std::string::npos)
                keepAlive_ = false;
            else if (value.find("keep-alive") != std::string::npos)
                keepAlive_ = true;
        }
    }
    // The order of these branches matters: 204 and 304 have no body even if a length is given, and
    // chunked coding takes precedence over Content-Length.
    if (status_ < 200 || status_ == 204 || status_ == 304) {
        // No body; an informational answer is not expected, since nothing asks for one.
        if (status_ < 200)
            throw HttpResponseError("意外的应答状态");
        state_ = Body::Done;
    } else if (chunked) {
        state_ = Body::ChunkSize;
    } else if (hasLength) {
        if (length > kMaxBody)
            throw HttpResponseError("应答过大");
        remaining_ = length;
        state_ = length == 0 ? Body::Done : Body::Length;
    } else {
        // Only the close marks the end of such a body, so the connection cannot carry another
        // request.
        state_ = Body::UntilClose;
        keepAlive_ = false;
    }
}

// Checks the running total, since chunked and until-close bodies announce no total in advance.
// Exactly kMaxBody still passes.
void HttpResponse::count(std::uint64_t bytes)
{
    bodyBytes_ += bytes;
    if (bodyBytes_ > kMaxBody)
        throw HttpResponseError("应答过大");
}

bool HttpResponse::takeLine(std::string_view& bytes, std::string& line)
{
    // Without a '\n' the whole input is added to the line and consumed, and the next call
    // continues it. The cap stops a line that never ends.
    const std::size_t end = bytes.find('\n');
    line.append(bytes.substr(0, end));
    if (line.size() > kMaxHeader)
        throw HttpResponseError("应答格式无效");
    if (end == std::string_view::npos) {
        bytes = {};
        return false;
    }
    bytes.remove_prefix(end + 1);
    return true;
}

bool HttpResponse::feedBody(std::string_view& bytes)
{
    while (state_ != Body::Done) {
        switch (state_) {
        case Body::Length:
        case Body::ChunkData: {
            const std::uint64_t taken = std::min<std::uint64_t>(remaining_, bytes.size());
            count(taken);
            bytes.remove_prefix(static_cast<std::size_t>(taken));
            remaining_ -= taken;
            if (remaining_ > 0)
                return false;
            // Chunk data is followed by a line end of its own, which has to be consumed before the
            // next size line.
            state_ = state_ == Body::Length ? Body::Done : Body::ChunkDataEnd;
            break;
        }
        case Body::ChunkSize:
        case Body::ChunkDataEnd:
        case Body::Trailer: {
            if (!takeLine(bytes, buffer_))
                return false;
            std::string line;
            // Swapping leaves buffer_ empty for the next line.
            line.swap(buffer_);
            if (state_ == Body::ChunkSize) {
                // Anything after ';' is a chunk extension and is dropped: "1a;x=y" gives 26.
                remaining_ = number(line.substr(0, line.find(';')), 16);
                count(0);
                // A chunk of size 0 is the last one; trailer lines may follow it, and they are
                // skipped up to an empty line.
                state_ = remaining_ == 0 ? Body::Trailer : Body::ChunkData;
                if (remaining_ > kMaxBody)
                    throw HttpResponseError("应答过大");
            } else if (state_ == Body::ChunkDataEnd) {
                if (!trimmed(line).empty())
                    throw HttpResponseError("应答格式无效");
                state_ = Body::ChunkSize;
            } else if (trimmed(line).empty()) {
                state_ = Body::Done;
            }
            break;
        }
        case Body::UntilClose:
            // Stays unfinished however much arrives; finishAtEnd is what completes this state.
            count(bytes.size());
            bytes = {};
            return false;
        case Body::Headers:
        case Body::Done:
            return state_ == Body::Done;
        }
    }
    return true;
}

bool HttpResponse::finishAtEnd()
{
    // In the other unfinished states the stream ended too early, so they are left as they are and
    // the result is false.
    if (state_ == Body::UntilClose)
        state_ = Body::Done;
    keepAlive_ = false;
    return state_ == Body::Done;
}

} // namespace vantrel
