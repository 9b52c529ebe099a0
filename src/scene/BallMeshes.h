#pragma once

#include "platform/MeshData.h"

#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// The ball skins' models, made in code, each about 1 unit across around the origin with
// its face toward -z (the camera). A model's parts are told apart by their texture
// coordinates for the ball shader: the body keeps uv.y in 0..1, eye whites carry
// uv.y = 10 + v, dark details (pupils, noses) 20 + v, accents (beaks, antenna tips,
// a planet's ring) 30 + v.
namespace BallMeshes {

// The names of the models this file makes, as assets/balls/skins.json names them.
const std::vector<std::string>& Names();
// The model of that name; empty when there is none.
MeshData Build(std::string_view name);

}  // namespace BallMeshes

}  // namespace orbitune
