#pragma once

namespace orbitune {

class MeshRegistry;
class ShaderRegistry;
struct SceneTuning;

// The game's shapes and shader names, registered into the engine's registries when the
// scene is assembled: the tunnel, the rings and their authoring arc, diamonds, the mask,
// the scenery and every ball skin's model; the game's shaders with their files. The ring
// takes its slot count from the tuning, as the disks do.
namespace GameMeshes {

void RegisterMeshes(MeshRegistry& registry, const SceneTuning& tuning);
void RegisterShaders(ShaderRegistry& registry);

}  // namespace GameMeshes

}  // namespace orbitune
