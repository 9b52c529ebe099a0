#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class Component;
class Transform;

// Easing curves of the tweening library, by the names layouts use.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};
// "Linear", "OutBack", ...; nullopt for a name that is none of them.
std::optional<Ease> ParseEase(std::string_view name);

// Scale tweens of transforms, run by the frame loop in game time (frozen at time scale 0),
// eased by the tweening library. A tween belongs to a component: it keeps running while
// that component's object is inactive and ends when the component is destroyed. A tween
// that reaches its end sets the exact target, then calls its completion once. Completions
// may start new tweens; they run from the next frame.
class Tweens {
  public:
    using Id = std::uint64_t;

    Id ScaleTo(Component& owner, Transform& target, glm::vec3 to, float seconds, Ease ease,
               std::function<void()> onComplete = {});
    // Ends a tween where it stands, without its completion.
    void Kill(Id id);
    void KillAllOwnedBy(const Component& owner);
    bool IsRunning(Id id) const;
    std::size_t runningCount() const { return _tweens.size(); }

    void Advance(float seconds);

  private:
    struct Tween {
        Id id;
        const Component* owner;
        Transform* target;
        glm::vec3 from;
        glm::vec3 to;
        float seconds;
        float elapsed;
        Ease ease;
        std::function<void()> onComplete;
    };

    static glm::vec3 At(const Tween& tween, float progress);

    std::vector<Tween> _tweens;
    Id _nextId = 1;
};

}  // namespace orbitune
