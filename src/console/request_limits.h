// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QtGlobal>

#include <chrono>

// How long an HTTP request may sit without progress and how large its response may
// be. The console's responses are a few hundred bytes, a logo or a version file not
// much more: a megabyte is generous, and a peer that stalls or streams without end
// must not hold a screen's spinner or the memory for ever.
struct RequestLimits {
    // Nothing moved for this long (no connection, no header, no byte): the request fails.
    std::chrono::milliseconds idleTimeout { std::chrono::seconds(30) };
    // A response known to be larger is refused before it is read whole.
    qint64 maxBodyBytes = qint64 { 1024 } * 1024;
    // The whole request, however steadily it moves, fails past this; zero for none.
    // A body sent a byte at a time is never idle.
    std::chrono::milliseconds deadline { 0 };
};
