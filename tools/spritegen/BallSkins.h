#pragma once

// The ball skins as the shop shows them: coloured, with simple shading.

#include "Raster.h"

#include <string>

namespace orbitune::sprites {

// Empty when the skin is unknown.
Sampler BallSkin(const std::string& skin);

}  // namespace orbitune::sprites
