#pragma once

// Draws one sprite of the layout.

#include "Raster.h"
#include "SpriteSheet.h"

#include <optional>
#include <string>

namespace orbitune::sprites {

// The sprite's pixels, or nothing with `error` set when its description cannot be drawn.
std::optional<Bitmap> RenderSprite(const SpriteJob& job, std::string& error);

}  // namespace orbitune::sprites
