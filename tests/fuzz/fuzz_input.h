// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Reads one fuzz input as a few fields: single bytes that choose, pieces cut at a
// separator byte, and the rest. Past the end every read yields zero or nothing, so
// every input, the empty one included, is a valid case.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size)
        : _rest(reinterpret_cast<const char *>(data), size)
    { }

    bool atEnd() const { return _rest.empty(); }

    std::uint8_t byte()
    {
        if (_rest.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(_rest.front());
        _rest.remove_prefix(1);
        return value;
    }

    // The bytes up to the separator (or the end), which is dropped.
    std::string_view until(char separator)
    {
        const std::size_t end = _rest.find(separator);
        const std::string_view piece = _rest.substr(0, end);
        _rest.remove_prefix(end == std::string_view::npos ? _rest.size() : end + 1);
        return piece;
    }

    std::string_view rest()
    {
        const std::string_view all = _rest;
        _rest = {};
        return all;
    }

private:
    std::string_view _rest;
};
