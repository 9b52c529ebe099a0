#pragma once

// The game's application icon: the classic ball meeting a ring in the pipe, on the night
// sky of the play screen, in a rounded square.

#include "Raster.h"

#include <string>
#include <vector>

namespace orbitune::sprites {

// The square sizes a desktop's icon theme looks for (hicolor).
const std::vector<int>& AppIconSizes();

Sampler AppIcon();

// Writes <themeDir>/<N>x<N>/apps/<name>.png for every size; problems go to `errors`.
int WriteAppIcons(const std::string& themeDir, const std::string& name,
                  std::vector<std::string>& errors);

}  // namespace orbitune::sprites
