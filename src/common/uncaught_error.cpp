// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "common/uncaught_error.h"

#include "common/error_text.h"
#include "common/logging_categories.h"

void reportUncaught(const char *where, std::exception_ptr error)
{
    // One line whatever the text holds: a line break would split it in a log.
    qCWarning(lcUncaught, "uncaught error in %s: %s", where, qUtf8Printable(errorText(error).simplified()));
}

namespace {
QCoro::Task<> guard(const char *where, QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaught(where, std::current_exception());
    }
}
}

void runDetached(const char *where, QCoro::Task<> task)
{
    // The guard owns the task; QCoro keeps a started coroutine alive until it ends.
    guard(where, std::move(task));
}
