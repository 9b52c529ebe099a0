#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orbitune {

// A picture held as data: RGBA8 pixels, rows from the top. The renderer uploads it;
// everything else only reads it.
class Texture {
  public:
    // Larger pictures are refused before decoding, so a hostile header cannot make
    // the decoder allocate gigabytes.
    static constexpr int kMaxSide = 8192;
    static constexpr std::int64_t kMaxPixels = 4096 * 4096;

    Texture() = default;
    Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name = {});

    // Decodes PNG, JPEG, BMP, GIF (first frame), TGA, PSD and similar. Returns null and
    // fills `error` (naming `name`) when the bytes are not a usable image. Thread-safe.
    static std::shared_ptr<Texture> Decode(std::span<const std::uint8_t> bytes,
                                           const std::string& name, std::string& error);

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool IsEmpty() const { return _width == 0 || _height == 0; }
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // {r, g, b, a} of the pixel at column x, row y (row 0 at the top).
    std::array<std::uint8_t, 4> PixelAt(int x, int y) const;

    // Streaming pictures (a video): new pixels of the same size, swapped in so the old
    // buffer can be reused; `rgba` gets the old pixels back. Refused (false) when the size
    // does not match. Each change bumps the revision, which tells the renderer to upload.
    bool SwapPixels(std::vector<std::uint8_t>& rgba);
    std::uint64_t Revision() const { return _revision; }

  private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _pixels;
    std::string _name;
    std::uint64_t _revision = 0;
};

}  // namespace orbitune
