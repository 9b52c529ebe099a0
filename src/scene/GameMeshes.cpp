#include "scene/GameMeshes.h"

#include "platform/MeshBuilder.h"
#include "platform/MeshRegistry.h"
#include "platform/ShaderRegistry.h"
#include "scene/BallMeshes.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace orbitune::GameMeshes {
namespace {

// One 5-degree slot of a ring, facing the camera: the authoring tool lays 72 of them.
MeshData ArcSlot(float innerRadius = 0.8f, int subdivisions = 2) {
    MeshData mesh;
    const float slot = glm::radians(5.0f);
    for (int i = 0; i <= subdivisions; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(subdivisions);
        const float angle = u * slot;
        for (float radius : {innerRadius, 1.0f}) {
            mesh.vertices.push_back({{radius * std::cos(angle), radius * std::sin(angle), 0.0f},
                                     {0.0f, 0.0f, -1.0f},
                                     {u, radius == 1.0f ? 1.0f : 0.0f}});
        }
    }
    for (int i = 0; i < subdivisions; ++i) {
        const auto a = static_cast<std::uint32_t>(i * 2);
        // inner i, inner i+1, outer i+1 turns counter-clockwise about -z.
        mesh.indices.insert(mesh.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
    return mesh;
}

}  // namespace

void RegisterMeshes(MeshRegistry& registry) {
    registry.Register("pipe", MeshBuilder::Pipe());
    registry.Register("ring", MeshBuilder::Ring());
    registry.Register("arc", ArcSlot());
    registry.Register("diamond", MeshBuilder::Diamond());
    registry.Register("mask", MeshBuilder::Quad());
    // Seen from outside, unlike the tunnel.
    registry.Register("sidePipe", MeshBuilder::Inverted(MeshBuilder::Pipe(24, 8)));
    // A thin hoop just inside the tunnel wall.
    registry.Register("decorRing", MeshBuilder::Torus(0.93f, 0.025f, 64, 8));
    // A four-bladed star that the scenery spins.
    registry.Register("spinner", MeshBuilder::Star(4, 1.0f, 0.28f, 0.18f));
    for (const std::string& name : BallMeshes::Names()) {
        registry.Register(name, BallMeshes::Build(name));
    }
}

void RegisterShaders(ShaderRegistry& registry) {
    for (const char* name : {"Orbitune/Ball", "Orbitune/BallGlass", "Orbitune/Pipe",
                             "Orbitune/Ring", "Orbitune/Diamond", "Orbitune/Mask", "Orbitune/Glow",
                             "Orbitune/SkyGradient", "Orbitune/SkyStars", "Orbitune/SkyAurora"}) {
        registry.Register(name);
    }
    // Looks that share a program with another.
    registry.Register("Orbitune/SidePipe", "lit");
    registry.Register("Orbitune/Decoration", "glow");
    registry.Register("Orbitune/Arc", "unlit");
}

}  // namespace orbitune::GameMeshes
