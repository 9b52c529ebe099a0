#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbitune {

// Writes RGBA8 pixels (rows from the top) as a PNG file. False, with `error` naming the
// file, when the size does not match the pixels or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace orbitune
