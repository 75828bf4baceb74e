// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

// A malformed or oversized answer.
class HttpResponseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one HTTP/1.1 answer as its bytes arrive: the status, and whether the
// connection may carry the next request. The body is counted and dropped; a
// heartbeat needs only the status.
class HttpResponse {
public:
    // Headers beyond this, or a body beyond kMaxBody, end the answer as an error.
    static constexpr std::size_t kMaxHeader = 16 * 1024;
    static constexpr std::uint64_t kMaxBody = 1024 * 1024;

    // True once the whole answer has arrived; bytes after it are ignored.
    bool feed(std::string_view bytes);
    // The peer closed the stream: true when that ends an answer whose body runs
    // to the end of the stream, false when the answer is cut short.
    bool finishAtEnd();

    int status() const { return status_; }
    bool keepAlive() const { return keepAlive_; }

private:
    enum class Body { Headers, Length, ChunkSize, ChunkData, ChunkDataEnd, Trailer, UntilClose, Done };

    void parseHeaders();
    bool feedBody(std::string_view& bytes);
    bool takeLine(std::string_view& bytes, std::string& line);
    void count(std::uint64_t bytes);

    Body state_ = Body::Headers;
    std::string buffer_;
    int status_ = 0;
    bool keepAlive_ = true;
    std::uint64_t remaining_ = 0;
    std::uint64_t bodyBytes_ = 0;
};

} // namespace vantrel
