#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace orbitune {

// A queue of closures that any thread may push; the frame loop drains it once per
// frame on the main thread, so work handed over from SDK or worker threads touches
// game state only there.
class MainThreadDispatcher {
  public:
    void Enqueue(std::function<void()> work);
    // Runs the closures queued before this call; closures they enqueue wait for the
    // next frame. Returns how many ran.
    int Drain();
    size_t Pending() const;

  private:
    mutable std::mutex _mutex;
    std::deque<std::function<void()>> _queue;
};

}  // namespace orbitune
