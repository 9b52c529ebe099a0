/*
 * Passes control between nested routines by handing back the next coroutine to run: awaiting a
 * child enters it, and its final suspend returns to the parent, while the shared state's leaf
 * follows the frame to resume next.
 */
#include "platform/Routine.h"

namespace orbitune {
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        p.state->leaf = p.continuation;
        return p.continuation;
    }
    p.state->done = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    RoutineState* state = parent.promise().state;
    child._handle.promise().state = state;
    child._handle.promise().continuation = parent;
    state->leaf = child._handle;
    return child._handle;
}

void Routine::NestedAwaiter::await_resume() const {
    // A child's exception waits in its promise until here, where it surfaces in the parent.
    if (child._handle && child._handle.promise().exception) {
        std::rethrow_exception(child._handle.promise().exception);
    }
}

}  // namespace orbitune
