/*
 * Turns raw RGBA bytes or an encoded image into a picture whose buffer size matches its
 * dimensions. Decode checks the header before it decompresses, then passes the pixels through the
 * constructor, which checks the size again.
 */
#include "platform/Texture.h"

#include "platform/Log.h"

#include <stb/stb_image.h>

#include <climits>

namespace orbitune {

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name)
    : _width(width), _height(height), _pixels(std::move(rgba)), _name(std::move(name)) {
    // The signs are tested first because a negative int would become a huge size_t. A 2x3 picture
    // needs exactly 24 bytes.
    if (width < 0 || height < 0 ||
        _pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::Error("Texture " + _name + ": pixel data does not match its size; left empty");
        _width = 0;
        _height = 0;
        _pixels.clear();
    }
}

bool Texture::SwapPixels(std::vector<std::uint8_t>& rgba) {
    // An empty picture would match an empty buffer by size, so it is refused separately and its
    // revision stays put.
    if (rgba.size() != _pixels.size() || IsEmpty()) {
        return false;
    }
    _pixels.swap(rgba);
    ++_revision;
    return true;
}

std::shared_ptr<Texture> Texture::Decode(std::span<const std::uint8_t> bytes,
                                         const std::string& name, std::string& error) {
    if (bytes.empty()) {
        error = "Cannot decode picture " + name + ": no data";
        return nullptr;
    }
    // stb_image takes the length as an int, so the size must fit before the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "Cannot decode picture " + name + ": file too large";
        return nullptr;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        error = "Cannot decode picture " + name + ": " + stbi_failure_reason();
        return nullptr;
    }
    // Both limits matter: 8192x8192 passes the side test but has 67108864 pixels, over the
    // 16777216 allowed.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<std::int64_t>(width) * height > kMaxPixels) {
        error = "Cannot decode picture " + name + ": size " + std::to_string(width) + "x" +
                std::to_string(height) + " is beyond the limit";
        return nullptr;
    }
    // The final 4 asks for RGBA output whatever the file holds; `channels` still reports the
    // file's own count.
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!decoded) {
        error = "Cannot decode picture " + name + ": " + stbi_failure_reason();
        return nullptr;
    }
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<std::uint8_t> pixels(decoded, decoded + size);
    stbi_image_free(decoded);
    return std::make_shared<Texture>(width, height, std::move(pixels), name);
}

std::array<std::uint8_t, 4> Texture::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return {0, 0, 0, 0};
    }
    // In a picture 4 wide, column 1 of row 2 starts at byte (2 * 4 + 1) * 4 = 36.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(_width) + x) * 4;
    return {_pixels[at], _pixels[at + 1], _pixels[at + 2], _pixels[at + 3]};
}

}  // namespace orbitune
