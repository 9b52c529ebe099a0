#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace orbitune {

class Texture;

// GL copies of the pictures materials and interface images use, made on first use and
// dropped once the picture itself is gone. Needs a current GL context for its whole life.
class TextureCache {
  public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL texture of a picture (v = 0 at its bottom row, repeating); a 1x1 white texture
    // for none or an empty picture. A picture whose pixels changed since (a video frame) is
    // uploaded again in place, without mipmaps from then on.
    unsigned Get(const std::shared_ptr<const Texture>& texture);
    unsigned white() const { return _white; }

    // Frees the copies of pictures that no longer exist.
    void Sweep();

  private:
    struct Entry {
        std::weak_ptr<const Texture> source;
        unsigned texture = 0;
        std::uint64_t revision = 0;
    };
    std::map<const Texture*, Entry> _entries;
    unsigned _white = 0;
};

}  // namespace orbitune
