// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoroTask>

#include <exception>

// The one place where an error that nobody waits for ends up: a task started and
// left to run, or a timer callback. One line on the vantrel.uncaught category; never
// a credential, since no error text of this application carries one (errorText).
void reportUncaught(const char *where, std::exception_ptr error);

// Runs the task to its end without being awaited; a failure goes to reportUncaught.
void runDetached(const char *where, QCoro::Task<> task);

// Runs a synchronous callback (a timer tick); a failure goes to reportUncaught
// instead of unwinding through the event loop.
template <typename Callback> void runGuarded(const char *where, Callback &&callback) noexcept
{
    try {
        callback();
    } catch (...) {
        reportUncaught(where, std::current_exception());
    }
}
