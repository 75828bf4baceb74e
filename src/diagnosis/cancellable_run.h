// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "common/uncaught_error.h"

#include <QObject>

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

// A coroutine that runs at once and that its owner ends by destroying it, wherever
// it waits: its locals go, and with them every connection made to a Mailbox
// context among them. A QCoro::Task cannot do this: destroyed while it waits, it
// runs on to its end.
class CancellableRun
{
public:
    struct promise_type {
        CancellableRun get_return_object()
        {
            return CancellableRun(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Kept until its owner lets it go, so that the owner never holds a
        // dangling handle.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept { }
        void unhandled_exception() noexcept { reportUncaught("cancellable run", std::current_exception()); }
    };

    CancellableRun() = default;
    CancellableRun(CancellableRun &&other) noexcept
        : _handle(std::exchange(other._handle, {}))
    { }
    CancellableRun &operator=(CancellableRun &&other) noexcept
    {
        if (this != &other) {
            reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    CancellableRun(const CancellableRun &) = delete;
    CancellableRun &operator=(const CancellableRun &) = delete;
    ~CancellableRun() { reset(); }

    // Ends the coroutine where it waits. Never from inside the coroutine itself.
    void reset()
    {
        if (auto handle = std::exchange(_handle, {}))
            handle.destroy();
    }

private:
    explicit CancellableRun(std::coroutine_handle<promise_type> handle)
        : _handle(handle)
    { }

    std::coroutine_handle<promise_type> _handle;
};

// What a CancellableRun waits for, delivered by callbacks: the first value put in
// while nothing was taken is what the next co_await gives; the coroutine goes on
// at once, inside the call that put it. Callbacks are connected with context() as
// their context object, so that none of them lands once the mailbox is gone.
template <typename T> class Mailbox
{
public:
    Mailbox() = default;
    Mailbox(const Mailbox &) = delete;
    Mailbox &operator=(const Mailbox &) = delete;

    QObject *context() { return &_context; }

    void put(T value)
    {
        if (_value)
            return;
        _value = std::move(value);
        if (auto waiting = std::exchange(_waiting, {}))
            waiting.resume();
    }

    auto operator co_await()
    {
        struct Awaiter {
            Mailbox &mailbox;
            bool await_ready() const noexcept { return mailbox._value.has_value(); }
            void await_suspend(std::coroutine_handle<> waiting) noexcept { mailbox._waiting = waiting; }
            T await_resume() { return *std::exchange(mailbox._value, std::nullopt); }
        };
        return Awaiter { *this };
    }

private:
    std::optional<T> _value;
    std::coroutine_handle<> _waiting;
    QObject _context;
};
