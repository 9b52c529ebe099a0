#pragma once

#include "platform/MainThreadDispatcher.h"

#include <memory>
#include <optional>
#include <utility>

namespace orbitune {

// The result of work done off the main thread (a request, a decode). It becomes done
// on the main thread only: the worker hands its result over through the dispatcher.
// A timed routine can `co_await` it (see Routine.h).
template <class T>
class AsyncOp {
  public:
    struct State {
        std::optional<T> result;
        bool cancelled = false;
    };

    AsyncOp() : _state(std::make_shared<State>()) {}

    bool IsDone() const { return _state->result.has_value(); }
    const T& Result() const { return *_state->result; }
    T& Result() { return *_state->result; }

    // Main thread only.
    void Complete(T value) { _state->result = std::move(value); }

    // Any thread: the value reaches the op when the dispatcher next drains.
    void CompleteOnMainThread(MainThreadDispatcher& dispatcher, T value) const {
        dispatcher.Enqueue(
            [state = _state, v = std::move(value)]() mutable { state->result = std::move(v); });
    }

    const std::shared_ptr<State>& SharedState() const { return _state; }

  private:
    std::shared_ptr<State> _state;
};

}  // namespace orbitune
