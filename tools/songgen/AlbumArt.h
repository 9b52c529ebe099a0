#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbitune::songgen {

enum class ArtTheme { Sunset, NightSea, Rings, PixelComet, RingedPlanet };

// A square RGB picture painted from a theme; the seed places the stars and small details.
std::vector<uint8_t> PaintAlbumArt(ArtTheme theme, uint64_t seed, int size);

// Writes RGB pixels as a PNG; false on failure.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int size);
// The same for a picture with an alpha channel (four bytes a pixel).
bool WritePngRgba(const std::string& path, const std::vector<uint8_t>& rgba, int size);

}  // namespace orbitune::songgen
