#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbitune {

class Component;

// Calls by name after a delay of game time. A call never runs inside the frame step
// that scheduled it, so a delay of 0 runs on a later frame.
class DelayedCalls {
  public:
    void Schedule(const Component& owner, std::string name, double dueTime, std::int64_t frame,
                  std::function<void()> call);
    void Cancel(const Component& owner, const std::string& name);
    void CancelAll(const Component& owner);
    bool IsPending(const Component& owner, const std::string& name) const;
    void RunDue(double gameTime, std::int64_t frame);
    void Clear() { _calls.clear(); }

  private:
    struct Call {
        const Component* owner;
        std::string name;
        double dueTime;
        std::int64_t frame;
        std::function<void()> call;
        bool cancelled = false;
    };
    std::vector<Call> _calls;
};

}  // namespace orbitune
