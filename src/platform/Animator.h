#pragma once

#include "platform/Component.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace orbitune {

// Plays an object's animation clips on its own transform, started by triggers. A clip
// moves the object away from its rest pose (an offset of its local position, a factor on
// its local scale, keyed over time and blended linearly) and ends back at rest; its
// trigger starts it from the beginning. Triggers that start no clip stay set until the
// game consumes or resets them; the history of every trigger set is kept for tests.
// Rotation is left alone, so the object may turn by other means while a clip plays.
class Animator : public Component {
  public:
    ORBITUNE_CLONABLE(Animator)

    struct Key {
        float time = 0.0f;
        glm::vec3 offset{0.0f};
        glm::vec3 scale{1.0f};
    };
    // Keys in time order; the pose before the first and after the last key is the rest.
    struct Clip {
        std::vector<Key> keys;
        float length() const { return keys.empty() ? 0.0f : keys.back().time; }
    };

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

    // The clip a trigger starts (replacing any clip of that trigger).
    void AddClip(int32_t trigger, Clip clip);
    void AddClip(std::string_view trigger, Clip clip) {
        AddClip(StringToHash(trigger), std::move(clip));
    }
    // The trigger whose clip is playing, or 0.
    int32_t playing() const { return _playing; }
    float playingTime() const { return _time; }

    void Update() override;
    void OnDisable() override;

    // The pose of `clip` at `time`: offset and scale.
    static Key Sample(const Clip& clip, float time);

  private:
    void PlayClip(int32_t trigger);
    void Apply(const Key& pose);
    void BackToRest();

    std::vector<int32_t> _set;
    std::vector<int32_t> _history;
    std::vector<std::pair<int32_t, Clip>> _clips;
    int32_t _playing = 0;
    float _time = 0.0f;
    glm::vec3 _restPosition{0.0f};
    glm::vec3 _restScale{1.0f};
};

}  // namespace orbitune
