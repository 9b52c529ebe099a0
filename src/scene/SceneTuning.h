#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace orbitune {

// The scene-set values of the game scene (assets/scene/tuning.json): where flights begin
// and end, the pool size, the ball's start angle, and the layout of the tunnel.
struct SceneTuning {
    struct Placement {
        std::string kind;
        glm::vec3 position{0.0f};
        float scale = 1.0f;
        float radius = 1.0f;
        float length = 1.0f;
    };

    float noteSpawnY = 60.0f;
    float noteTapY = 30.0f;
    int poolSize = 420;
    float ballStartAngle = -191.75f;
    float ballOrbitRadius = 4.1f;
    float ballScale = 1.3f;
    float ringRadius = 5.0f;
    float pipeRadius = 6.5f;
    float pipeLength = 260.0f;
    std::vector<Placement> sidePipes;
    glm::vec3 cameraPosition{0.0f, -1.2f, -9.0f};
    glm::vec3 cameraLookAt{0.0f, -2.4f, 30.0f};
    float cameraFieldOfView = 62.0f;
    // The camera rides on the ball controller (position and target in its frame, the
    // ball's side down), so the ball stays at the bottom and the tunnel turns.
    bool cameraFollowsBall = true;
    std::vector<Placement> decorations;
    int diamondCount = 6;
    float diamondSpacing = 35.0f;
    float diamondRadius = 5.2f;
    float diamondStartZ = 70.0f;
    int platformSlots = 8;
    // Clip of each sound slot, relative to the assets folder; empty: a silent slot.
    std::vector<std::string> soundSlots;

    // Every problem found, as logged; a bad value keeps its default.
    std::vector<std::string> errors;

    // Where flights end, which is where the ball sits.
    float NoteDespawnY() const { return noteTapY - (noteSpawnY - noteTapY); }

    static SceneTuning Load(const std::string& path);
    static SceneTuning Parse(const std::string& json, const std::string& sourceName);
};

}  // namespace orbitune
