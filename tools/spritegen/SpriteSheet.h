#pragma once

// The sprites a layout names, each with the pixel size to draw it at.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orbitune::sprites {

struct SpriteJob {
    std::string name;            // "icon/play": written to <out>/icon/play.png
    nlohmann::json description;  // the layout's entry: shape and its parameters
    int width = 128;
    int height = 128;
    float canvasHeight = 128.0f;  // the height the layout mostly shows it at, canvas units
};

// Reads the "sprites" section and sizes each sprite after the elements that show it, so a
// sprite stretched over its element keeps its shape. Problems go to `errors`.
std::vector<SpriteJob> ReadSpriteSheet(const nlohmann::json& layout,
                                       std::vector<std::string>& errors);

}  // namespace orbitune::sprites
