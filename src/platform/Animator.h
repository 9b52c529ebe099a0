#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace orbitune {

// Plays an object's animation clips. Clips and their state machine are scene assets the
// renderer will play; this side keeps the triggers the game sets, in order, so the
// animation can follow them and tests can read them.
class Animator : public Component {
  public:
    ORBITUNE_CLONABLE(Animator)

    // Id of a parameter name: the same name always gives the same id.
    static constexpr int32_t StringToHash(std::string_view name) {
        // FNV-1a, 32 bits.
        uint32_t hash = 2166136261u;
        for (char c : name) {
            hash ^= static_cast<uint8_t>(c);
            hash *= 16777619u;
        }
        return static_cast<int32_t>(hash);
    }

    void SetTrigger(int32_t id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int32_t id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }

    // A trigger stays set until the animation consumes it (ConsumeTrigger) or it is reset.
    bool IsTriggerSet(int32_t id) const;
    bool IsTriggerSet(std::string_view name) const { return IsTriggerSet(StringToHash(name)); }
    // For the animation player: takes a set trigger, returning whether it was set.
    bool ConsumeTrigger(int32_t id);

    // Every SetTrigger, in order, since creation or ClearHistory.
    const std::vector<int32_t>& triggerHistory() const { return _history; }
    void ClearHistory() { _history.clear(); }

  private:
    std::vector<int32_t> _set;
    std::vector<int32_t> _history;
};

}  // namespace orbitune
