#pragma once

#include "platform/AsyncOp.h"
#include "platform/MainThreadDispatcher.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace orbitune {

// Long work that must not hold up the frames (making a level from a song: its decode and
// analysis), one piece at a time on a thread of its own. The result reaches the main thread
// through the dispatcher, as the completion of an AsyncOp a routine can await. The work
// touches no game state.
class BackgroundTask {
  public:
    BackgroundTask() = default;
    // Waits for the running work: it ends on its own (there is no way to stop it halfway).
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // True from Run until the work has ended on its thread.
    bool busy() const { return _busy.load(); }

    // Main thread, while not busy. `work` must not throw; `dispatcher` must outlive this.
    template <class T>
    AsyncOp<T> Run(std::function<T()> work, MainThreadDispatcher& dispatcher);

  private:
    void Start(std::function<void()> body);

    std::atomic<bool> _busy{false};
    std::thread _thread;
};

template <class T>
AsyncOp<T> BackgroundTask::Run(std::function<T()> work, MainThreadDispatcher& dispatcher) {
    AsyncOp<T> op;
    Start(
        [op, work = std::move(work), &dispatcher] { op.CompleteOnMainThread(dispatcher, work()); });
    return op;
}

}  // namespace orbitune
