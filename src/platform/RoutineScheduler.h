#pragma once

#include "platform/Routine.h"

#include <memory>
#include <vector>

namespace orbitune {

class Component;

// Runs the timed routines of the scene. Routines resume on the main thread only: in the
// routine step of a frame, or in its end-of-frame step for EndOfFrame waits.
class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(const Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    void SetClock(const RoutineClock& clock) { _clock = clock; }
    void ResumeDue();
    void ResumeEndOfFrame();
    void StopAll();

  private:
    bool IsDue(const RoutineState& state) const;
    void Resume(RoutineState& state);
    void Finish(RoutineState& state);
    void Compact();
    RoutineState* FindState(RoutineHandle handle) const;

    RoutineClock _clock;
    std::vector<std::unique_ptr<RoutineState>> _routines;
    std::uint64_t _lastId = 0;
};

}  // namespace orbitune
