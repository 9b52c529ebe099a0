#include "scene/GameMeshes.h"

#include "gameplay/ArcCreator.h"
#include "platform/MeshBuilder.h"
#include "platform/MeshRegistry.h"
#include "platform/ShaderRegistry.h"
#include "scene/BallMeshes.h"
#include "scene/SceneTuning.h"

#include <glm/vec2.hpp>

#include <vector>

namespace orbitune::GameMeshes {
namespace {

// The ring's band, as a fraction of its radius: the ball rolls on its face.
constexpr float RingInnerRadius = 0.8f;
constexpr float RingHalfDepth = 0.06f;
// Each slot split in two keeps the band round.
constexpr int RingSlotSubdivisions = 2;

// A cut gem 1 unit tall with eight facets, its table toward the camera: the profile runs
// from the table's centre over the girdle to the tip.
MeshData Gem() {
    const std::vector<glm::vec2> profile = {
        {0.0f, -0.25f}, {0.28f, -0.25f}, {0.5f, -0.1f}, {0.0f, 0.5f}};
    return MeshBuilder::FacetedLathe(profile, 8);
}

}  // namespace

void RegisterMeshes(MeshRegistry& registry, const SceneTuning& tuning) {
    registry.Register("pipe", MeshBuilder::Tube(36, 12));
    // Without a slot count there is no ring; the assembly names the missing mesh.
    if (tuning.ringSlots > 0) {
        registry.Register("ring", MeshBuilder::Annulus(tuning.ringSlots, RingSlotSubdivisions,
                                                       RingInnerRadius, RingHalfDepth));
    }
    // One slot of the ring, facing the camera: the authoring tool lays a ring of them.
    registry.Register("arc", MeshBuilder::AnnulusSector(ArcCreator::StepDegrees, RingInnerRadius,
                                                        RingSlotSubdivisions));
    registry.Register("diamond", Gem());
    registry.Register("mask", MeshBuilder::Quad());
    // Seen from outside, unlike the tunnel.
    registry.Register("sidePipe", MeshBuilder::Inverted(MeshBuilder::Tube(24, 8)));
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
