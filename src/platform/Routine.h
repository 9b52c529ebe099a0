#pragma once

#include "platform/AsyncOp.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace orbitune {

class Component;
struct RoutineState;

// What a suspended routine waits for before the frame loop resumes it.
enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Condition };

struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// A timed routine: a coroutine started with Component::StartCoroutine. It may await
// NextFrame, EndOfFrame, WaitForSeconds, WaitForSecondsRealtime, WaitUntil, an
// AsyncOp (a request or decode), or another Routine (which runs nested, to its end).
class [[nodiscard]] Routine {
  public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle handle() const { return _handle; }
    explicit operator bool() const { return static_cast<bool>(_handle); }

    // Awaiting a routine runs it nested, from now to its end.
    struct NestedAwaiter {
        Routine& child;
        bool await_ready() const noexcept { return !child._handle || child._handle.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };
    NestedAwaiter operator co_await() & { return NestedAwaiter{*this}; }
    NestedAwaiter operator co_await() && { return NestedAwaiter{*this}; }

  private:
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

// The scheduler's view of the clock, read by awaitables when a routine suspends.
struct RoutineClock {
    double gameTime = 0.0;
    double realTime = 0.0;
    std::int64_t frame = 0;
    bool inEndOfFrame = false;
};

// Shared by every frame of one started routine (the root and its nested children).
struct RoutineState {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    const RoutineClock* clock = nullptr;
    Routine root;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    std::int64_t suspendedFrame = 0;
    bool suspendedInEndOfFrame = false;
    std::function<bool()> condition;
    bool done = false;
    bool stopped = false;
    bool running = false;
};

namespace detail {
inline const RoutineClock& ClockOf(Routine::Handle h) {
    return *h.promise().state->clock;
}
inline void Suspend(Routine::Handle h, WaitKind kind, double until = 0.0,
                    std::function<bool()> condition = {}) {
    RoutineState* s = h.promise().state;
    s->leaf = h;
    s->wait = kind;
    s->until = until;
    s->condition = std::move(condition);
    s->suspendedFrame = s->clock->frame;
    s->suspendedInEndOfFrame = s->clock->inEndOfFrame;
}
}  // namespace detail

// Resumes in the routine step of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

// Resumes after every component's LateUpdate of this frame.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};

// Seconds of game time: frozen while the time scale is 0.
struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, WaitKind::GameSeconds, detail::ClockOf(h).gameTime + seconds);
    }
    void await_resume() const noexcept {}
};

// Real (unscaled) time: goes on while the game is paused.
struct WaitForSecondsRealtime {
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, WaitKind::RealSeconds, detail::ClockOf(h).realTime + seconds);
    }
    void await_resume() const noexcept {}
};

inline WaitForSecondsRealtime WaitForMillisecondsRealtime(double ms) {
    return WaitForSecondsRealtime(ms / 1000.0);
}

// Checked once per frame in the routine step.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, WaitKind::Condition, 0.0, condition);
    }
    void await_resume() const noexcept {}
};

// Awaiting an AsyncOp resumes in the routine step of the frame its result arrives.
template <class T>
struct AsyncOpAwaiter {
    AsyncOp<T> op;
    bool await_ready() const noexcept { return op.IsDone(); }
    void await_suspend(Routine::Handle h) const {
        auto state = op.SharedState();
        detail::Suspend(h, WaitKind::Condition, 0.0, [state] { return state->result.has_value(); });
    }
    // A copy: the awaited op may be a temporary that dies with the co_await expression.
    T await_resume() { return op.Result(); }
};

template <class T>
AsyncOpAwaiter<T> operator co_await(AsyncOp<T> op) {
    return AsyncOpAwaiter<T>{std::move(op)};
}

}  // namespace orbitune
