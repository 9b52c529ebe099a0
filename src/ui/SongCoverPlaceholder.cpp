/*
 * Paints a square RGBA picture in memory from nothing but a title and a size. The title's hash
 * supplies the hue from its low 16 bits, and the orbit count and ball angle from its upper ones.
 * Make then colours each pixel by its distance from the core, the rings and the ball, with no
 * random source, so equal inputs give equal pixels.
 */
#include "ui/SongCoverPlaceholder.h"

#include "platform/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace orbitune {

namespace {

struct Rgb {
    float r, g, b;
};

// FNV-1a: the same title gives the same picture on every launch.
std::uint32_t TitleHash(const std::string& title) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : title) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// The hue wraps at 1, so callers may add an offset to it, but it must not be negative: fmod keeps
// the sign and the sector could become a negative index. A hue of 0.5 gives h = 3 and x = c, so
// sector 3 yields {0, x, c}, a cyan.
Rgb FromHsv(float hue, float saturation, float value) {
    const float h = std::fmod(hue, 1.0f) * 6.0f;
    const float c = value * saturation;
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    const float m = value - c;
    const int sector = static_cast<int>(h) % 6;
    const Rgb rgb[] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    return {rgb[sector].r + m, rgb[sector].g + m, rgb[sector].b + m};
}

Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A soft line of `width` at `distance` from it: 1 on it, falling to 0.
float Glow(float distance, float width) {
    // At a distance of one width the result is about 0.37, at two widths about 0.02.
    return std::exp(-(distance * distance) / (width * width));
}

}  // namespace

std::shared_ptr<Texture> SongCoverPlaceholder::Make(const std::string& title, int size) {
    // The lower bound also keeps the divisions by size below from meeting zero.
    size = std::clamp(size, 8, Texture::kMaxSide);
    const std::uint32_t hash = TitleHash(title);
    const float hue = static_cast<float>(hash & 0xffff) / 65536.0f;
    const Rgb deep = FromHsv(hue, 0.85f, 0.16f);
    const Rgb sky = FromHsv(hue + 0.08f, 0.75f, 0.55f);
    const Rgb neon = FromHsv(hue + 0.5f, 0.65f, 1.0f);
    const int orbits = 2 + static_cast<int>((hash >> 16) % 3);
    const float ballAngle =
        static_cast<float>((hash >> 20) % 360) * std::numbers::pi_v<float> / 180.0f;
    // The orbits share the 0.34 beyond radius 0.12, so the outermost lies at 0.46 whatever their
    // count. Two orbits have a step of 0.17 and lie at 0.29 and 0.46.
    const float ringStep = 0.34f / static_cast<float>(orbits);
    const float outer = 0.12f + ringStep * static_cast<float>(orbits);
    const float ballX = 0.5f + outer * std::cos(ballAngle);
    const float ballY = 0.5f + outer * std::sin(ballAngle);

    std::vector<std::uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    // Part of the width is counted in pixels, so that rings do not thin away in small pictures. At
    // size 256 it is 0.00625 + 0.004, about 2.6 pixels.
    const float line = 1.6f / static_cast<float>(size) + 0.004f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The half shifts the sample to the pixel's centre, which keeps the picture symmetric
            // about 0.5.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const float r = std::hypot(u - 0.5f, v - 0.5f);
            Rgb colour = Mix(sky, deep, std::clamp(v * 0.7f + r * 0.6f, 0.0f, 1.0f));
            float light = Glow(r, 0.07f);  // the core
            for (int i = 1; i <= orbits; ++i) {
                light += 0.8f * Glow(r - (0.12f + ringStep * static_cast<float>(i)), line);
            }
            light += 1.5f * Glow(std::hypot(u - ballX, v - ballY), 0.035f);
            // Overlapping glows can add up to more than 1, and without the clamp Mix would run
            // past the neon colour.
            colour = Mix(colour, neon, std::clamp(light, 0.0f, 1.0f));
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(size) + x) * 4;
            rgba[at] = static_cast<std::uint8_t>(std::clamp(colour.r, 0.0f, 1.0f) * 255.0f);
            rgba[at + 1] = static_cast<std::uint8_t>(std::clamp(colour.g, 0.0f, 1.0f) * 255.0f);
            rgba[at + 2] = static_cast<std::uint8_t>(std::clamp(colour.b, 0.0f, 1.0f) * 255.0f);
            rgba[at + 3] = 255;
        }
    }
    return std::make_shared<Texture>(size, size, std::move(rgba), "cover of " + title);
}

}  // namespace orbitune
