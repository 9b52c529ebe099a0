/*
 * Keeps callbacks in the order they were added and calls them one after another on the raising
 * thread; the number returned on adding is the key for removing.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace orbitune {

using ListenerId = std::uint64_t;

// A multicast notification. Listeners added or removed while it is being raised take
// effect from the next raise.
template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener listener) {
        ListenerId id = ++_lastId;
        _listeners.push_back({id, std::move(listener)});
        return id;
    }

    void RemoveListener(ListenerId id) {
        std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
    }

    void RemoveAllListeners() { _listeners.clear(); }

    size_t ListenerCount() const { return _listeners.size(); }

    void Invoke(Args... args) const {
        // The copy lets a listener add or remove entries without invalidating this loop; one
        // removed by an earlier listener is still called in this raise.
        auto snapshot = _listeners;
        for (const auto& entry : snapshot) {
            entry.listener(args...);
        }
    }

  private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> _listeners;
    ListenerId _lastId = 0;
};

}  // namespace orbitune
