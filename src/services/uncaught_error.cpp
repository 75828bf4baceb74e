/*
 * Reports exceptions that no caller is left to catch: a detached task is awaited inside a wrapper
 * coroutine, whose catch-all hands the exception to a reporter that prints one line on standard
 * error.
 */
#include "uncaught_error.h"

#include <cstdio>

void reportUncaught(const char *where, std::exception_ptr error)
{
    // Stays in use for a thrown value not derived from std::exception, which has no what().
    const char *text = "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vantrel: uncaught error in %s: %s\n", where, e.what());
        return;
    } catch (...) {
    }
    std::fprintf(stderr, "vantrel: uncaught error in %s: %s\n", where, text);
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
