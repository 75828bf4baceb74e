#include "observable.h"

#include <algorithm>

Observable::ListenerId Observable::addListener(Listener listener)
{
    const ListenerId id = _nextId++;
    if (!_disposed)
        _listeners.push_back({id, std::move(listener)});
    return id;
}

void Observable::removeListener(ListenerId id)
{
    std::erase_if(_listeners, [id](const Entry &entry) { return entry.id == id; });
}

void Observable::notifyListeners()
{
    // A listener may add or remove listeners; this round calls those registered now.
    const std::vector<Entry> current = _listeners;
    for (const Entry &entry : current)
        entry.listener();
}

void Observable::disposeListeners()
{
    _listeners.clear();
    _disposed = true;
}
