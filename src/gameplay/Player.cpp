/*
 * Turns pointer drags and held keys into rotation of the ball, and selects the ball skin from the
 * stored number. Update only samples the pointer into previousPosition and newPosition; LateUpdate
 * turns by their difference and then makes them equal, so each movement is spent once. Both halves
 * stop while the run state reports game over. The skin methods share nothing with the steering and
 * read the stored number afresh on each call.
 */
#include "gameplay/Player.h"

#include "data/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerCollider.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"
#include "platform/Transform.h"
#include "platform/io/PlayerPrefs.h"

#include <glm/gtc/quaternion.hpp>

#include <string>

namespace orbitune {
namespace {

glm::vec3 PointerViewport(const Input& input) {
    glm::vec2 p = input.mousePositionViewport();
    return {p.x, p.y, 0.0f};
}

}  // namespace

void Player::Awake() {
    if (!ClaimSingleInstance(Instance, this)) {
        return;
    }
    // Falls back to this object when the scene sets no other, and only for the component that won
    // the claim.
    if (!MovingObject) {
        MovingObject = &gameObject();
    }
}

void Player::Start() {
    cam = Camera::main(gameObject().scene());
}

void Player::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

bool Player::IsGameOver() const {
    // With no run state in the scene the answer is false, so steering stays available.
    return GameManager::instance && GameManager::instance->isgameover();
}

int Player::StoredBall() const {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    return prefs ? ReadPref(*prefs, PrefKeys::CurrentBall) : 0;
}

void Player::Update() {
    ReadPointer();
}

void Player::LateUpdate() {
    TurnBall();
}

void Player::ReadPointer() {
    const Input& in = input();
    // A second finger freezes the sampled positions, so the drag adds no turn until one touch is
    // left.
    if (in.touchCount() > 1 || IsGameOver()) {
        return;
    }
    if (in.GetMouseButtonDown(0)) {
        // Only the start point is stored here; newPosition still holds an earlier sample. The flag
        // makes this frame's TurnBall return before it compares the two.
        _isFirstTouch = true;
        previousPosition = PointerViewport(in);
    } else if (in.GetMouseButton(0)) {
        newPosition = PointerViewport(in);
    }
}

void Player::TurnBall() {
    if (IsGameOver()) {
        return;
    }
    if (_isFirstTouch) {
        _isFirstTouch = false;
        return;
    }
    // Both signs cancel, so a drag to the right gives a positive angle: from x 0.25 to 0.35 at 540
    // degrees per width is (0.25 - 0.35) * -540 = 54 degrees.
    float degrees = (previousPosition.x - newPosition.x) * -degreesPerScreenWidth;
    degrees += KeyboardTurn();
    if (MovingObject && degrees != 0.0f) {
        // About the world z axis (the pipe axis), whatever the object's parents.
        Transform& t = MovingObject->transform();
        t.SetRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)) * t.rotation());
    }
    previousPosition = newPosition;
}

// Held keys turn at a steady speed in game time, so a pause (time scale 0) turns nothing.
float Player::KeyboardTurn() const {
    if (!keyboardSteering) {
        return 0.0f;
    }
    const Input& in = input();
    const bool right = in.GetKey(KeyCode::RightArrow) || in.GetKey(KeyCode::D);
    const bool left = in.GetKey(KeyCode::LeftArrow) || in.GetKey(KeyCode::A);
    // Opposite keys cancel to 0, and holding both keys of one side still counts once. At 360
    // degrees per second, a frame of 1/60 s turns 6 degrees.
    const float direction = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    return direction * keyboardDegreesPerSecond * time().deltaTime();
}

void Player::ChangePlayerSkin() {
    int current = StoredBall();
    Transform& self = transform();
    for (int k = 0; k < self.childCount(); ++k) {
        // A stored number that matches no child hides them all.
        self.GetChild(k)->gameObject().SetActive(k == current);
    }
}

PlayerCollider* Player::GetCurrentPlayerCollider() {
    int current = StoredBall();
    Log::Info("Current Ball color from player is " + std::to_string(current));
    if (current < 0 || current >= static_cast<int>(allPlayerColliders.size()) ||
        !allPlayerColliders[static_cast<size_t>(current)]) {
        Log::Error("Stored ball " + std::to_string(current) + " has no skin (" +
                   std::to_string(allPlayerColliders.size()) + " skins)");
        return nullptr;
    }
    return allPlayerColliders[static_cast<size_t>(current)];
}

}  // namespace orbitune
