/*
 * Hands closures from other threads to the thread that calls Drain, in the order they were queued.
 */
#include "platform/MainThreadDispatcher.h"

#include "platform/Log.h"

#include <exception>

namespace orbitune {

void MainThreadDispatcher::Enqueue(std::function<void()> work) {
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(work));
}

int MainThreadDispatcher::Drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        // Taking the whole queue and running it unlocked lets a closure call Enqueue without
        // deadlock.
        batch.swap(_queue);
    }
    int ran = 0;
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            // A closure that throws still counts as run, and the next one follows.
            Log::Error(std::string("Dispatched work failed: ") + e.what());
        }
        ++ran;
    }
    return ran;
}

size_t MainThreadDispatcher::Pending() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

}  // namespace orbitune
