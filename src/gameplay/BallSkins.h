#pragma once

#include "platform/Animator.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class PlayerCollider;
class Scene;
class Transform;

// The ball skins of the scene (assets/balls/skins.json): in order, skin k is child k of
// the ball controller. Each skin is drawn with its own mesh and shader; "character"
// skins carry an animator for the approach swing; "price" is the ball shop's price in
// diamonds.
//
// Load checks the file and logs every problem as an error naming it: an unreadable file
// or one without a usable skin gives the built-in list; an entry without a name or mesh
// is dropped; entries past the 50th are dropped (ownership keys "50" and up are songs').
class BallSkins {
  public:
    static constexpr int MaxSkins = 50;

    struct Skin {
        std::string name;
        std::string mesh;
        std::string shader;
        bool character = false;
        int price = 0;
    };

    std::vector<Skin> skins;
    std::vector<std::string> errors;

    static BallSkins Load(const std::filesystem::path& file);
    static BallSkins Parse(std::string_view json, std::string_view sourceName);
    static std::vector<Skin> BuiltIn();

    // Adds one child per skin under `ball` (renderer, PlayerCollider, and for character
    // skins an animator with the "Idle", "AttackLeft" and "AttackRight" clips, wired as
    // the collider's characterAnimator) and returns the colliders in skin order, ready
    // for Player::allPlayerColliders.
    std::vector<PlayerCollider*> Build(Scene& scene, Transform& ball) const;

    // The character clips: a hop in place, and a lunge toward the rings to one side
    // (-1 left, +1 right).
    static Animator::Clip IdleClip();
    static Animator::Clip AttackClip(float side);

  private:
    void Error(std::string message);
};

}  // namespace orbitune
