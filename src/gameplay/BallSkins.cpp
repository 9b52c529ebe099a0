/*
 * Reads the list of ball skins from JSON and builds one scene object for each. Load passes the
 * file's text to Parse, which drops bad entries one by one and falls back to the built-in list
 * when nothing usable is left, so either way there is a skin to show. Problems are both logged and
 * kept in errors. Build then creates the objects under the ball in list order.
 */
#include "gameplay/BallSkins.h"

#include "gameplay/PlayerCollider.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/JsonNode.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace orbitune {

// The message is logged before it is moved into the list; the other order would log a moved-from
// string.
void BallSkins::Error(std::string message) {
    Log::Error(message);
    errors.push_back(std::move(message));
}

// Fields are name, mesh, shader, character flag and price, in the order Parse fills them.
std::vector<BallSkins::Skin> BallSkins::BuiltIn() {
    return {{"Classic", "sphere", "Orbitune/Ball", false, 0},
            {"Glass", "glass_orb", "Orbitune/BallGlass", false, 100},
            {"Planet", "sphere_ringed", "Orbitune/Ball", false, 200},
            {"Cube", "cube_rounded", "Orbitune/Ball", false, 300},
            {"Star", "star", "Orbitune/Ball", false, 400},
            {"Owl", "owl", "Orbitune/Ball", true, 500},
            {"Fox", "fox", "Orbitune/Ball", true, 600},
            {"Robot", "robot", "Orbitune/Ball", true, 800}};
}

BallSkins BallSkins::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        BallSkins result;
        result.Error("Ball skins file " + file.string() +
                     " cannot be read; using the built-in skins");
        result.skins = BuiltIn();
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

// Input that is not JSON or has no list replaces everything with the built-in skins, while one bad
// entry costs only itself.
BallSkins BallSkins::Parse(std::string_view json, std::string_view sourceName) {
    BallSkins result;
    const std::string source(sourceName);
    auto parsed = JsonNode::Parse(json);
    if (!parsed) {
        result.Error("Ball skins file " + source + " is not valid JSON (" + parsed.error +
                     "); using the built-in skins");
        result.skins = BuiltIn();
        return result;
    }
    JsonNode list = (*parsed)["skins"];
    if (!list.IsArray()) {
        result.Error("Ball skins file " + source +
                     " has no \"skins\" list; using the built-in skins");
        result.skins = BuiltIn();
        return result;
    }
    for (int i = 0; i < list.Count(); ++i) {
        JsonNode entry = list[i];
        // The shader alone has a stated default here, so an entry may leave it out; a missing name
        // or mesh gets the entry dropped below.
        Skin skin{entry["name"].AsString(), entry["mesh"].AsString(),
                  entry["shader"].AsString("Orbitune/Ball"), entry["character"].AsBool(),
                  entry["price"].AsInt()};
        if (!entry.IsObject() || skin.name.empty() || skin.mesh.empty()) {
            result.Error("Ball skins file " + source + ": skin " + std::to_string(i) +
                         " has no name or mesh; dropped");
            continue;
        }
        // The limit counts skins kept so far, so dropped entries do not use up a place.
        if (static_cast<int>(result.skins.size()) >= MaxSkins) {
            result.Error("Ball skins file " + source + ": skin " + std::to_string(i) +
                         " is past the " + std::to_string(MaxSkins) + "th; dropped");
            continue;
        }
        // A price of -50 becomes 0 and the skin stays in the list.
        if (skin.price < 0) {
            result.Error("Ball skins file " + source + ": skin " + skin.name +
                         " has a negative price; it is free");
            skin.price = 0;
        }
        result.skins.push_back(std::move(skin));
    }
    if (result.skins.empty()) {
        result.Error("Ball skins file " + source + " has no usable skin; using the built-in skins");
        result.skins = BuiltIn();
    }
    return result;
}

// The last key has zero offset and unit scale, so the clip ends in the rest pose.
Animator::Clip BallSkins::IdleClip() {
    // A small hop and settle.
    return {{{0.12f, {0.0f, 0.0f, 0.0f}, {1.06f, 0.94f, 1.06f}},
             {0.26f, {0.0f, 0.12f, 0.0f}, {0.96f, 1.05f, 0.96f}},
             {0.4f, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}}};
}

// Build passes -1 for left and 1 for right; side mirrors only the sideways part of the lunge, to
// -0.45 or 0.45.
Animator::Clip BallSkins::AttackClip(float side) {
    // Wind up, lunge toward the coming ring on that side, spring back.
    return {{{0.08f, {0.0f, 0.0f, -0.15f}, {1.08f, 0.92f, 0.9f}},
             {0.2f, {side * 0.45f, 0.1f, 0.8f}, {0.9f, 1.1f, 1.2f}},
             {0.5f, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}}};
}

// Collider n belongs to skins[n], so an index into one list also serves for the other.
std::vector<PlayerCollider*> BallSkins::Build(Scene& scene, Transform& ball) const {
    std::vector<PlayerCollider*> colliders;
    for (const Skin& skin : skins) {
        GameObject* object = scene.CreateObject(skin.name, &ball);
        // Each skin gets a Material of its own, even where several use the same shader, so a
        // change to one skin's material does not reach the others.
        auto* renderer = object->AddComponent<Renderer>(
            std::make_shared<Material>(skin.shader, skin.name), skin.mesh);
        auto* collider = object->AddComponent<PlayerCollider>();
        collider->meshRenderer = renderer;
        // Only character skins get an animator and the three clips; for the others
        // characterAnimator keeps its initial value.
        if (skin.character) {
            Animator* animator = object->AddComponent<Animator>();
            animator->AddClip(PlayerCollider::Idle, IdleClip());
            animator->AddClip(PlayerCollider::AttackLeft, AttackClip(-1.0f));
            animator->AddClip(PlayerCollider::AttackRight, AttackClip(1.0f));
            collider->characterAnimator = animator;
        }
        colliders.push_back(collider);
    }
    return colliders;
}

}  // namespace orbitune
