// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The reference agent core's reader of the console's answer to a heartbeat. The
// console's bytes arrive cut wherever the network cuts them, so an answer must be
// read the same whether it comes whole or a few bytes at a time: the same verdict
// (an error, complete, or waiting for more), the same status and the same word on
// keeping the connection. Input: one byte choosing the piece size, then the bytes
// as the console sends them.
#include "fuzz_input.h"
#include "fuzz_target.h"
#include "http_response.h"

#include <optional>
#include <string_view>

namespace {

struct Verdict {
    bool error = false;
    bool complete = false;
    int status = 0;
    bool keepAlive = false;

    bool operator==(const Verdict &) const = default;
};

// Feeds the answer in pieces of `piece` bytes until it is complete, then tells
// what the stream's end would make of it.
Verdict read(std::string_view answer, std::size_t piece, bool streamEnds)
{
    vantrel::HttpResponse response;
    Verdict verdict;
    try {
        while (!answer.empty() && !verdict.complete) {
            const std::string_view bytes = answer.substr(0, piece);
            answer.remove_prefix(bytes.size());
            verdict.complete = response.feed(bytes);
        }
        if (!verdict.complete && streamEnds)
            verdict.complete = response.finishAtEnd();
    } catch (const vantrel::HttpResponseError &) {
        verdict.error = true;
        return verdict;
    }
    if (verdict.complete) {
        verdict.status = response.status();
        verdict.keepAlive = response.keepAlive();
        FUZZ_CHECK(verdict.status >= 0 && verdict.status <= 999);
    }
    return verdict;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::size_t piece = input.byte() % 64 + 1;
    const std::string_view answer = input.rest();
    for (const bool streamEnds : { false, true }) {
        const Verdict whole = read(answer, answer.size() + 1, streamEnds);
        FUZZ_CHECK(read(answer, piece, streamEnds) == whole);
    }
    return 0;
}
