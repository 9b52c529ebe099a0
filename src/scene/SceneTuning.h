#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace orbitune {

// The scene-set values of the game scene (assets/scene/tuning.json): where flights begin
// and end, the pool size, the ball's start angle, and the layout of the tunnel. The file
// is their only source: a value it lacks or spells wrong is reported and stays zero (or
// empty), never replaced by a number kept here.
struct SceneTuning {
    struct Placement {
        std::string kind;
        glm::vec3 position{0.0f};
        float scale = 1.0f;
        float radius = 1.0f;
        float length = 1.0f;
    };

    float noteSpawnY = 0.0f;
    float noteTapY = 0.0f;
    int poolSize = 0;
    float ballStartAngle = 0.0f;
    float ballOrbitRadius = 0.0f;
    float ballScale = 0.0f;
    float ringRadius = 0.0f;
    // Slots of a ring's layout: the ring mesh has as many sectors and every disk lays its
    // areas in as many slots.
    int ringSlots = 0;
    float pipeRadius = 0.0f;
    float pipeLength = 0.0f;
    std::vector<Placement> sidePipes;
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 cameraLookAt{0.0f, 0.0f, 1.0f};
    float cameraFieldOfView = 0.0f;
    // The camera rides on the ball controller (position and target in its frame, the
    // ball's side down), so the ball stays at the bottom and the tunnel turns.
    bool cameraFollowsBall = false;
    std::vector<Placement> decorations;
    int diamondCount = 0;
    float diamondSpacing = 0.0f;
    float diamondRadius = 0.0f;
    float diamondStartZ = 0.0f;
    int platformSlots = 0;
    // Clip of each sound slot, relative to the assets folder; empty: a silent slot.
    std::vector<std::string> soundSlots;

    // Every problem found, as logged.
    std::vector<std::string> errors;

    // Where flights end, which is where the ball sits.
    float NoteDespawnY() const { return noteTapY - (noteSpawnY - noteTapY); }

    static SceneTuning Load(const std::string& path);
    static SceneTuning Parse(const std::string& json, const std::string& sourceName);
};

}  // namespace orbitune
