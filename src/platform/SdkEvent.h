#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace orbitune {

using SdkHandlerId = std::uint64_t;

// A handler list a service stand-in (the ad network, push messaging) raises on its own
// thread while the game adds and removes handlers on the main thread. A raise runs under the list's
// lock, so once Remove (or Clear) returns, the removed handler is not running and will not run
// again; a handler may remove itself. Handlers must not wait for the thread that removes them.
template <class... Args>
class SdkEvent {
  public:
    using Handler = std::function<void(Args...)>;

    SdkHandlerId Add(Handler handler) {
        std::lock_guard lock(_mutex);
        SdkHandlerId id = ++_lastId;
        _handlers.push_back({id, std::move(handler)});
        return id;
    }

    void Remove(SdkHandlerId id) {
        std::lock_guard lock(_mutex);
        std::erase_if(_handlers, [id](const Entry& e) { return e.id == id; });
    }

    void Clear() {
        std::lock_guard lock(_mutex);
        _handlers.clear();
    }

    size_t Count() const {
        std::lock_guard lock(_mutex);
        return _handlers.size();
    }

    void Raise(Args... args) const {
        std::lock_guard lock(_mutex);
        auto snapshot = _handlers;
        for (const Entry& entry : snapshot) {
            if (IsStillAdded(entry.id)) {
                entry.handler(args...);
            }
        }
    }

    // Only to the handler `id`, if it is still added.
    void RaiseTo(SdkHandlerId id, Args... args) const {
        std::lock_guard lock(_mutex);
        for (const Entry& entry : _handlers) {
            if (entry.id == id) {
                Handler handler = entry.handler;
                handler(args...);
                return;
            }
        }
    }

  private:
    struct Entry {
        SdkHandlerId id;
        Handler handler;
    };

    bool IsStillAdded(SdkHandlerId id) const {
        for (const Entry& entry : _handlers) {
            if (entry.id == id) {
                return true;
            }
        }
        return false;
    }

    mutable std::recursive_mutex _mutex;
    std::vector<Entry> _handlers;
    SdkHandlerId _lastId = 0;
};

}  // namespace orbitune
