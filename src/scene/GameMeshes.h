#pragma once

namespace orbitune {

class MeshRegistry;
class ShaderRegistry;

// The game's shapes and shader names, registered into the engine's registries when the
// scene is assembled: the tunnel, the rings and their authoring arc, diamonds, the mask,
// the scenery and every ball skin's model; the game's shaders with their files.
namespace GameMeshes {

void RegisterMeshes(MeshRegistry& registry);
void RegisterShaders(ShaderRegistry& registry);

}  // namespace GameMeshes

}  // namespace orbitune
