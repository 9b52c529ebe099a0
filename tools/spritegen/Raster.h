#pragma once

// Pixels of one sprite and the supersampled drawing that fills them.

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbitune::sprites {

// Straight (not premultiplied) colour, 0..1.
struct Rgba {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 0.0f;
};

// Where a sample lies: `p` in units with the origin at the centre, y up and half the height
// being 1 (x runs over +-width/height); `pixel` is one pixel in those units.
using Sampler = std::function<Rgba(glm::vec2 p, float pixel)>;

class Bitmap {
  public:
    Bitmap(int width, int height);
    int width() const { return _width; }
    int height() const { return _height; }
    std::vector<std::uint8_t>& rgba() { return _rgba; }

    // Fills every pixel with the average of 4x4 samples.
    void Draw(const Sampler& sampler);
    // Gives fully transparent pixels the colour of their drawn neighbours, so filtering
    // the texture brings no dark fringe.
    void BleedColour(int passes);
    bool WritePng(const std::string& path) const;

  private:
    int _width;
    int _height;
    std::vector<std::uint8_t> _rgba;
};

// Coverage of a sample at signed distance `d`, softened over a fraction of a pixel.
float Coverage(float d, float pixel);

// `top` laid over `under` with `coverage` of its own alpha.
Rgba Over(const Rgba& under, const Rgba& top, float coverage);

// White of `coverage`: the tintable sprites.
Rgba White(float coverage);

Rgba Hex(std::uint32_t rgb, float alpha = 1.0f);
Rgba Shade(const Rgba& colour, float factor);
Rgba Mix(const Rgba& a, const Rgba& b, float t);

}  // namespace orbitune::sprites
