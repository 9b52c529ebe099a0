#include "gameplay/Pipe.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/Renderer.h"

#include <glm/vec4.hpp>

namespace orbitune {
namespace {

constexpr const char* kScrollSpeed = "_ScrollSpeed";

}  // namespace

// The material is taken at creation too, so the scroll can be switched before the first
// material change.
void Pipe::Awake() {
    SetMaterial();
}

void Pipe::SetMaterial() {
    auto* renderer = gameObject().GetComponent<Renderer>();
    PipeMaterial = renderer ? renderer->material() : nullptr;
}

void Pipe::TogglePipeMovement(bool status) {
    if (!PipeMaterial) {
        SetMaterial();
    }
    if (!PipeMaterial) {
        Log::Warning("The pipe has no material to scroll");
        return;
    }
    PipeMaterial->SetVector(
        kScrollSpeed, status ? glm::vec4(0.0f, ScrollPerSecond, 0.0f, 0.0f) : glm::vec4(0.0f));
}

}  // namespace orbitune
