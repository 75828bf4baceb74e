// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <vector>

// A list of listeners told, synchronously and in the order they registered, that
// something they show may have changed.
class Observable
{
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

protected:
    void notifyListeners();
    // Forgets every listener; later notifications reach nobody.
    void disposeListeners();
    bool isDisposed() const { return _disposed; }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> _listeners;
    ListenerId _nextId = 0;
    bool _disposed = false;
};
