#pragma once

#include "platform/MainThreadDispatcher.h"

#include <memory>
#include <utility>

namespace orbitune {

// Carries what an SDK reports on its own thread over to the main thread, for as long as
// the component that owns the relay lives. Wrap(work) gives a handler for the SDK: called
// on any thread, it queues `work` with copies of its arguments on the dispatcher; the
// work runs at the next frame unless the owner has been destroyed by then. The owner's
// state is therefore only ever touched on the main thread.
class MainThreadRelay {
  public:
    explicit MainThreadRelay(MainThreadDispatcher& dispatcher)
        : _dispatcher(&dispatcher), _alive(std::make_shared<bool>(true)) {}
    // Main thread: work queued but not yet run is dropped.
    ~MainThreadRelay() { *_alive = false; }
    MainThreadRelay(const MainThreadRelay&) = delete;
    MainThreadRelay& operator=(const MainThreadRelay&) = delete;

    template <class F>
    auto Wrap(F work) const {
        return [alive = _alive, dispatcher = _dispatcher,
                work = std::move(work)](const auto&... args) {
            dispatcher->Enqueue([alive, work, args...] {
                if (*alive) {
                    work(args...);
                }
            });
        };
    }

    // For a main-thread executor or callback: `work`, dropped if the owner is gone when it
    // runs.
    template <class F>
    auto Guard(F work) const {
        return [alive = _alive, work = std::move(work)](auto&&... args) {
            if (*alive) {
                work(std::forward<decltype(args)>(args)...);
            }
        };
    }

    template <class F>
    void Post(F work) const {
        Wrap(std::move(work))();
    }

  private:
    MainThreadDispatcher* _dispatcher;
    std::shared_ptr<bool> _alive;  // read and written on the main thread only
};

}  // namespace orbitune
