/*
 * Turns a colour function into RGBA bytes and holds the colour arithmetic that such functions use.
 * Draw takes 16 samples per pixel and overwrites the whole bitmap, BleedColour then spreads colour
 * into the empty pixels, and WritePng saves the result. BleedColour has to follow Draw, which
 * would otherwise reset the colours it filled in. Colours are straight alpha throughout, so
 * averaging and blending weight them by alpha and divide it out again.
 */
#include "Raster.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace orbitune::sprites {

namespace {

constexpr int kSamples = 4;

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Bitmap::Bitmap(int width, int height)
    : _width(width), _height(height), _rgba(static_cast<size_t>(width * height) * 4, 0) {}

void Bitmap::Draw(const Sampler& sampler) {
    const float pixel = 2.0f / static_cast<float>(_height);
    const float halfWidth = static_cast<float>(_width) / static_cast<float>(_height);
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float fx = static_cast<float>(x) + (sx + 0.5f) / kSamples;
                    const float fy = static_cast<float>(y) + (sy + 0.5f) / kSamples;
                    // Image rows run downwards but y points up, hence the flip. Both axes use the
                    // same scale, so shapes keep their proportions in wide sprites.
                    const glm::vec2 p(fx * pixel - halfWidth, 1.0f - fy * pixel);
                    const Rgba c = sampler(p, pixel);
                    // Weighting by alpha keeps clear samples from tinting the edge. With 8 opaque
                    // red samples and 8 clear ones, r / a is still full red and only alpha drops,
                    // to 128.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            std::uint8_t* out = &_rgba[(static_cast<size_t>(y) * _width + x) * 4];
            const float n = kSamples * kSamples;
            if (a > 0.0f) {
                out[0] = ToByte(r / a);
                out[1] = ToByte(g / a);
                out[2] = ToByte(b / a);
            } else {
                out[0] = out[1] = out[2] = 255;
            }
            out[3] = ToByte(a / n);
        }
    }
}

void Bitmap::BleedColour(int passes) {
    std::vector<std::uint8_t> known(static_cast<size_t>(_width * _height));
    for (size_t i = 0; i < known.size(); ++i) {
        known[i] = _rgba[i * 4 + 3] > 0;
    }
    for (int pass = 0; pass < passes; ++pass) {
        // Reads come from the old arrays and writes go to the copies, so a pass grows the colour
        // by exactly one pixel whatever the scan order. Alpha is left alone, and pixels beyond the
        // reach of all passes keep their colour.
        std::vector<std::uint8_t> next = known;
        std::vector<std::uint8_t> colours = _rgba;
        for (int y = 0; y < _height; ++y) {
            for (int x = 0; x < _width; ++x) {
                const size_t i = static_cast<size_t>(y) * _width + x;
                if (known[i]) {
                    continue;
                }
                int sum[3] = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= _width || ny >= _height) {
                            continue;
                        }
                        const size_t j = static_cast<size_t>(ny) * _width + nx;
                        if (known[j]) {
                            for (int c = 0; c < 3; ++c) {
                                sum[c] += _rgba[j * 4 + c];
                            }
                            ++count;
                        }
                    }
                }
                if (count > 0) {
                    for (int c = 0; c < 3; ++c) {
                        colours[i * 4 + c] = static_cast<std::uint8_t>(sum[c] / count);
                    }
                    next[i] = 1;
                }
            }
        }
        _rgba = std::move(colours);
        known = std::move(next);
    }
}

bool Bitmap::WritePng(const std::string& path) const {
    // The last argument is the length of a row in bytes. stb returns 0 on failure, which becomes
    // false.
    return stbi_write_png(path.c_str(), _width, _height, 4, _rgba.data(), _width * 4) != 0;
}

float Coverage(float d, float pixel) {
    // The ramp is half a pixel wide: 1 at d = -pixel / 4, 0.5 on the edge and 0 at pixel / 4.
    // Callers pass a multiple of the pixel size for a blurred edge. `pixel` must be above 0.
    const float soft = pixel * 0.5f;
    return std::clamp(0.5f - d / soft, 0.0f, 1.0f);
}

Rgba Over(const Rgba& under, const Rgba& top, float coverage) {
    const float ta = top.a * coverage;
    const float a = ta + under.a * (1.0f - ta);
    // With nothing visible in either layer the division below would be by zero. Otherwise a clear
    // `under` has no weight, so starting from an empty Rgba adds none of its default white.
    if (a <= 0.0f) {
        return Rgba{top.r, top.g, top.b, 0.0f};
    }
    auto channel = [&](float t, float u) { return (t * ta + u * under.a * (1.0f - ta)) / a; };
    return Rgba{channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

Rgba White(float coverage) {
    return Rgba{1.0f, 1.0f, 1.0f, coverage};
}

Rgba Hex(std::uint32_t rgb, float alpha) {
    return Rgba{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

Rgba Shade(const Rgba& colour, float factor) {
    // Up to 1 the factor darkens; above 1 it moves towards white, so 1.25 goes a quarter of the
    // way and 2 or more gives white. Alpha is kept in both cases.
    if (factor <= 1.0f) {
        return Rgba{colour.r * factor, colour.g * factor, colour.b * factor, colour.a};
    }
    const float t = std::min(factor - 1.0f, 1.0f);
    return Mix(colour, Rgba{1.0f, 1.0f, 1.0f, colour.a}, t);
}

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    // Blends alpha as well and doesn't clamp t, so values outside 0..1 overshoot the two colours.
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
}

}  // namespace orbitune::sprites
