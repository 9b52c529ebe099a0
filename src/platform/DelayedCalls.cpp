/*
 * Keeps named calls in a list until their game time has come. Cancelling only marks an entry;
 * RunDue runs what is due and then erases every marked entry. This lets a running call schedule or
 * cancel others without shifting the entries being walked. Due calls run in the order they were
 * scheduled, not by due time.
 */
#include "platform/DelayedCalls.h"

#include "platform/Log.h"

#include <exception>

namespace orbitune {

void DelayedCalls::Schedule(const Component& owner, std::string name, double dueTime,
                            std::int64_t frame, std::function<void()> call) {
    _calls.push_back({&owner, std::move(name), dueTime, frame, std::move(call)});
}

void DelayedCalls::Cancel(const Component& owner, const std::string& name) {
    for (auto& c : _calls) {
        // Owners are compared by address only. Every pending call of that name is marked, as
        // duplicates are allowed.
        if (c.owner == &owner && c.name == name) {
            c.cancelled = true;
        }
    }
}

void DelayedCalls::CancelAll(const Component& owner) {
    for (auto& c : _calls) {
        if (c.owner == &owner) {
            c.cancelled = true;
        }
    }
}

bool DelayedCalls::IsPending(const Component& owner, const std::string& name) const {
    for (const auto& c : _calls) {
        if (c.owner == &owner && c.name == name && !c.cancelled) {
            return true;
        }
    }
    return false;
}

void DelayedCalls::RunDue(double gameTime, std::int64_t frame) {
    // Calls scheduled while these run are appended and wait for a later frame.
    size_t count = _calls.size();
    for (size_t i = 0; i < count; ++i) {
        // The frame test holds back a zero delay until the next frame. The small tolerance absorbs
        // rounding: ten steps of 0.1 add up to just under 1.0 and still meet a due time of 1.0.
        if (_calls[i].cancelled || _calls[i].frame >= frame ||
            gameTime + 1e-9 < _calls[i].dueTime) {
            continue;
        }
        // Marked before it runs, so IsPending is already false inside the call, and the entry goes
        // even if the call throws.
        _calls[i].cancelled = true;
        // Moved out because the call may schedule another, and growing the vector would move the
        // function while it runs.
        auto call = std::move(_calls[i].call);
        try {
            call();
        } catch (const std::exception& e) {
            Log::Error("Delayed call " + _calls[i].name + " failed: " + e.what());
        }
    }
    std::erase_if(_calls, [](const Call& c) { return c.cancelled; });
}

}  // namespace orbitune
