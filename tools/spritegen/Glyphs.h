#pragma once

// The icon glyphs, as signed distances in sprite units (half the height is 1).

#include <glm/glm.hpp>

#include <functional>
#include <string>

namespace orbitune::sprites {

using GlyphShape = std::function<float(glm::vec2)>;

// Empty when the glyph is unknown. `halfWidth` is the sprite's half width in units, for
// glyphs that spread over a wide sprite.
GlyphShape Glyph(const std::string& name, float halfWidth);

}  // namespace orbitune::sprites
