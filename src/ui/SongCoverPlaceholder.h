#pragma once

#include <memory>
#include <string>

namespace orbitune {

class Texture;

// The picture of a song that brings none: drawn from its title, so a song always looks the
// same and two songs rarely alike. A night-sky gradient in the title's hue, the orbits of
// the game's lanes around a glowing core, and a ball on the outer orbit.
class SongCoverPlaceholder {
  public:
    static constexpr int DefaultSize = 256;

    static std::shared_ptr<Texture> Make(const std::string& title, int size = DefaultSize);
};

}  // namespace orbitune
