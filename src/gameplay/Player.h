#pragma once

#include "platform/Component.h"

#include <glm/vec3.hpp>

#include <vector>

namespace orbitune {

class Camera;
class GameObject;
class PlayerCollider;

// The ball controller, on the object tagged "Player". A sideways drag turns the ball
// about the pipe axis; the hit judgement reads the ball's angle as this object's local z
// rotation. Each child is a ball skin (a PlayerCollider); the stored "CurrentBall" picks
// the one shown.
//
// Steering: the pointer is read in Update, the turn applied in LateUpdate, so a drag
// shows in the same frame. A drag of dx in viewport x (0 left .. 1 right) turns the ball
// by dx * 540 degrees (positive to the right) about the world z axis; the frame in which
// the pointer goes down turns nothing. Players may set another number of degrees per
// screen width, and may steer with the arrow keys (or A and D) or a controller's d-pad at
// a set speed, or its stick, instead (on unless the player turns it off).
class Player : public Component {
  public:
    static inline Player* Instance = nullptr;

    // Degrees of turn per full screen width of drag.
    static constexpr float DegreesPerScreenWidth = 540.0f;

    // The scene's main camera, taken before the first frame.
    Camera* cam = nullptr;
    // Scene-set: the object the drag turns, this object itself in the game scene.
    GameObject* MovingObject = nullptr;
    // Pointer in viewport coordinates at the last turn step, and in the latest held frame.
    glm::vec3 previousPosition{0.0f};
    glm::vec3 newPosition{0.0f};
    // Scene-set: the ball skins, indexed by skin number.
    std::vector<PlayerCollider*> allPlayerColliders;
    // Scene-set from the scene tuning: the ball's local z rotation at the start of a run,
    // in degrees.
    float startAngle = 0.0f;
    // The player's steering settings.
    float degreesPerScreenWidth = DegreesPerScreenWidth;
    bool keyboardSteering = true;
    float keyboardDegreesPerSecond = 360.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Shows the skin stored under "CurrentBall" and hides the other children.
    void ChangePlayerSkin();
    // The stored skin's collider; nullptr (logged) when the stored number has no skin.
    PlayerCollider* GetCurrentPlayerCollider();

    bool isFirstTouch() const { return _isFirstTouch; }

  private:
    int StoredBall() const;
    bool IsGameOver() const;
    void ReadPointer();
    void TurnBall();
    float KeyboardTurn() const;

    bool _isFirstTouch = false;
};

}  // namespace orbitune
