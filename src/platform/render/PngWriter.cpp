/*
 * Checks the pixel buffer against the stated size before stb_image_write sees it, since that
 * library takes the size on faith and would read past a short buffer.
 */
#include "platform/render/PngWriter.h"

#include <stb/stb_image_write.h>

namespace orbitune {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "Cannot write " + path + ": the picture is empty or its size is wrong";
        return false;
    }
    // The last argument is the bytes per row, without padding.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace orbitune
