/*
 * Spins a diamond and moves it toward negative z at the game's speed. Start copies that speed
 * once, so it needs the GameManager to exist by then, and later speed changes do not reach this
 * diamond.
 */
#include "gameplay/Diamond.h"

#include "gameplay/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "themes/ColorPalet.h"

#include <glm/gtc/quaternion.hpp>

namespace orbitune {

void Diamond::Start() {
    speed = GameManager::instance->speed;
    auto* renderer = gameObject().GetComponent<Renderer>();
    if (renderer && ColorPalet::Instance) {
        if (auto material = renderer->material()) {
            material->SetMainColor(ColorPalet::Instance->GetObstacleColor(ColorIndex));
        }
    }
}

void Diamond::Update() {
    Transform& t = transform();
    // Spin about its own z axis, a fixed step per frame.
    t.SetLocalRotation(t.localRotation() *
                       glm::angleAxis(glm::radians(SpinDegreesPerFrame), glm::vec3(0, 0, 1)));
    // Game over stops the drift but not the spin, which is applied above.
    if (GameManager::instance && GameManager::instance->isgameover()) {
        return;
    }
    // At speed 10 and a frame of 0.02 s, z falls by 0.2.
    t.SetPosition(t.position() + glm::vec3(0.0f, 0.0f, -1.0f) * speed * time().deltaTime());
}

}  // namespace orbitune
