// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/observable.h"

#include <algorithm>

Observable::ListenerId Observable::addListener(Listener listener)
{
    const ListenerId id = _nextId++;
    if (!_disposed)
        _listeners.push_back({ id, std::move(listener) });
    return id;
}

void Observable::removeListener(ListenerId id)
{
    std::erase_if(_listeners, [id](const Entry &entry) { return entry.id == id; });
}

void Observable::notifyListeners()
{
    // A listener may add or remove listeners (or dispose): this round calls those
    // registered when it began that are still registered when their turn comes, so
    // a listener removed part-way, say by a closing screen, is never called.
    std::vector<ListenerId> round;
    round.reserve(_listeners.size());
    for (const Entry &entry : _listeners)
        round.push_back(entry.id);
    for (const ListenerId id : round) {
        const auto found
            = std::find_if(_listeners.begin(), _listeners.end(), [id](const Entry &entry) { return entry.id == id; });
        if (found == _listeners.end())
            continue;
        const Listener listener = found->listener; // the call may remove its own entry
        listener();
    }
}

void Observable::disposeListeners()
{
    _listeners.clear();
    _disposed = true;
}
