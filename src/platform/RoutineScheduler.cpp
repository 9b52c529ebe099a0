/*
 * Runs coroutines from a list of heap-held states, each with the wait its innermost frame last
 * recorded. The two resume steps pick the states that are due, run them to their next suspension
 * and then sweep out the finished ones. Stopping only marks a state and frees its frames; the
 * entry stays in the list until a sweep, so routines can start or stop others while the list is
 * being walked. The clock has to be set before a step, since due times are compared with it.
 */
#include "platform/RoutineScheduler.h"

#include "platform/Log.h"

#include <algorithm>

namespace orbitune {
namespace {
// Frame times such as 1/60 s do not add up exactly; a wait of 0.5 s must end on frame 30.
constexpr double TimeEpsilon = 1e-9;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

// Runs the routine at once up to its first suspension, so it may already be finished when the
// handle comes back. An empty routine gives the zero handle.
RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine) {
        return {};
    }
    auto state = std::make_unique<RoutineState>();
    // Ids start at 1, which leaves 0 to mean no routine.
    state->id = ++_lastId;
    state->owner = &owner;
    state->clock = &_clock;
    state->root = std::move(routine);
    state->root.handle().promise().state = state.get();
    state->leaf = state->root.handle();
    // Refers to the heap object, so it stays valid when the routine starts others and the vector
    // reallocates.
    RoutineState& s = *state;
    _routines.push_back(std::move(state));
    RoutineHandle handle{s.id};
    Resume(s);
    return handle;
}

void RoutineScheduler::Resume(RoutineState& state) {
    state.wait = WaitKind::None;
    state.condition = nullptr;
    // While this is set, Finish leaves the frames alone and Compact keeps the state, because a
    // coroutine that stops itself is still executing in them.
    state.running = true;
    state.leaf.resume();
    state.running = false;
    if (state.done) {
        if (auto error = state.root.handle().promise().exception) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error(std::string("Routine stopped by an error: ") + e.what());
            } catch (...) {
                Log::Error("Routine stopped by an unknown error");
            }
        }
        // Reached also when the routine was stopped during its own run; with running now false,
        // this call frees the frames.
        Finish(state);
    } else if (state.stopped) {
        Finish(state);
    }
}

void RoutineScheduler::Finish(RoutineState& state) {
    state.done = true;
    state.stopped = true;
    state.condition = nullptr;
    if (!state.running) {
        state.root = Routine{};
    }
}

bool RoutineScheduler::IsDue(const RoutineState& s) const {
    if (s.done || s.stopped || s.running) {
        return false;
    }
    // Every wait but the end of the frame lasts at least until the next frame.
    if (s.suspendedFrame >= _clock.frame) {
        return false;
    }
    switch (s.wait) {
        case WaitKind::NextFrame:
        case WaitKind::None:
            return true;
        case WaitKind::GameSeconds:
            // A 0.5 s wait begun at game time 2.0 has until = 2.5 and still ends if the summed
            // clock reads 2.4999999999.
            return _clock.gameTime + TimeEpsilon >= s.until;
        case WaitKind::RealSeconds:
            return _clock.realTime + TimeEpsilon >= s.until;
        case WaitKind::Condition:
            return s.condition && s.condition();
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

void RoutineScheduler::ResumeDue() {
    // Routines started during this pass are appended past count and have already had their first
    // run.
    size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState& s = *_routines[i];
        if (IsDue(s)) {
            Resume(s);
        }
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState& s = *_routines[i];
        // A routine that awaits EndOfFrame inside this step in frame 7 waits for the step of frame
        // 8; one that awaited it earlier in frame 7 resumes now.
        bool due = !s.done && !s.stopped && s.wait == WaitKind::EndOfFrame &&
                   !(s.suspendedInEndOfFrame && s.suspendedFrame == _clock.frame);
        if (due) {
            Resume(s);
        }
    }
    Compact();
}

RoutineState* RoutineScheduler::FindState(RoutineHandle handle) const {
    for (const auto& s : _routines) {
        if (s->id == handle.id) {
            return s.get();
        }
    }
    return nullptr;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (RoutineState* s = FindState(handle)) {
        Finish(*s);
    }
}

void RoutineScheduler::StopAllOwnedBy(const Component& owner) {
    for (auto& s : _routines) {
        if (s->owner == &owner && !s->done) {
            Finish(*s);
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    RoutineState* s = FindState(handle);
    return s && !s->done;
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(
        std::count_if(_routines.begin(), _routines.end(), [](const auto& s) { return !s->done; }));
}

void RoutineScheduler::Compact() {
    std::erase_if(_routines, [](const auto& s) { return s->done && !s->running; });
}

void RoutineScheduler::StopAll() {
    for (auto& s : _routines) {
        Finish(*s);
    }
    Compact();
}

}  // namespace orbitune
