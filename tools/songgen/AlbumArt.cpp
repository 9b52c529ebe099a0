/*
 * Paints square cover pictures from formulas and saves pixel buffers as PNG. Each theme is a
 * function from a point in the unit square, with y growing downward, to a floating-point colour.
 * PaintAlbumArt seeds the generator, scatters the stars, picks the theme's function, samples it
 * across every pixel and turns the averaged result into bytes. The theme functions paint back to
 * front, with Mix for layers that cover and Add for light. They keep no state between points, so
 * the order in which pixels are visited does not matter.
 */
#include "AlbumArt.h"

#include "Dsp.h"
#include "Rng.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace orbitune::songgen {

namespace {

struct Color {
    double r = 0.0, g = 0.0, b = 0.0;
};

// Splits 0xRRGGBB into channels from 0 to 1, so 0xff8a3d becomes about (1.0, 0.54, 0.24).
Color Hex(uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// The clamp lets callers pass a raw ratio that runs past either end, as the ring and ball colours
// below do.
Color Mix(const Color& a, const Color& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Nothing is clamped here: stacked glows may pass 1.0 and stay there until ToByte limits them.
Color Add(const Color& a, const Color& b, double amount) {
    return {a.r + b.r * amount, a.g + b.g * amount, a.b + b.b * amount};
}

// The edges may come in either order, but must differ because their distance is the divisor. With
// edge0 above edge1 the ramp falls: Smooth(0.045, 0.04, d) is 0 at d = 0.05 and 1 at d = 0.03,
// which is how the soft discs below are cut.
double Smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Three-stop vertical gradient.
Color Gradient3(const Color& top, const Color& middle, const Color& bottom, double y, double mid) {
    return y < mid ? Mix(top, middle, y / mid) : Mix(middle, bottom, (y - mid) / (1.0 - mid));
}

struct Star {
    double x, y, size, brightness;
};

// The braces fix the order of the four draws from left to right, so a seed keeps giving the same
// stars. Reordering the fields or adding a draw changes the later stars too.
std::vector<Star> MakeStars(Rng& rng, int count, double maxY) {
    std::vector<Star> stars;
    for (int i = 0; i < count; ++i) {
        stars.push_back(
            {rng.Uniform(), rng.Uniform() * maxY, rng.Range(0.0015, 0.005), rng.Range(0.3, 1.0)});
    }
    return stars;
}

Color DrawStars(Color c, const std::vector<Star>& stars, double x, double y) {
    for (const Star& s : stars) {
        const double d = std::hypot(x - s.x, y - s.y);
        // At four sizes from the centre the falloff is exp(-16), far below one byte step, so the
        // cut leaves no visible rim.
        if (d < s.size * 4.0) {
            c = Add(c, Color{1.0, 0.97, 0.9},
                    s.brightness * std::exp(-(d * d) / (s.size * s.size)));
        }
    }
    return c;
}

// Synthwave dusk: striped sun over a glowing grid.
Color Sunset(double x, double y, const std::vector<Star>& stars) {
    const double horizon = 0.64;
    if (y < horizon) {
        Color sky = Gradient3(Hex(0x140a35), Hex(0x8e2a7b), Hex(0xff8a3d), y / horizon, 0.55);
        sky = DrawStars(sky, stars, x, y);
        const double d = std::hypot(x - 0.5, y - 0.47);
        const double r = 0.25;
        // Inside the disc the max makes the distance 0 and the glow stays at its full 0.35;
        // outside it fades over about 0.08.
        sky = Add(sky, Hex(0xff5fa2), 0.35 * std::exp(-std::pow(std::max(0.0, d - r) / 0.08, 2.0)));
        if (d < r + 0.004) {
            const double v = (y - (0.47 - r)) / (2.0 * r);
            Color sun = Mix(Hex(0xffe873), Hex(0xff3d7f), v);
            // Bands cut out of the lower half, wider toward the horizon.
            const double band = std::fmod((y - 0.47) * 38.0, 1.0);
            const double gap = std::clamp((y - 0.47) / r, 0.0, 1.0) * 0.55;
            const double cut = y > 0.47 ? Smooth(gap - 0.06, gap, band) : 1.0;
            const double edge = Smooth(r + 0.004, r - 0.004, d);
            sky = Mix(sky, sun, edge * cut);
        }
        return sky;
    }
    const double depth = (y - horizon) / (1.0 - horizon);
    Color floor = Mix(Hex(0x2a0845), Hex(0x0d0221), depth);
    // Lines toward the vanishing point and rows that crowd toward the horizon.
    const double px = (x - 0.5) / std::max(depth, 0.02);
    // Distance to the nearest line, 0 on it and 0.5 midway. px stays within 25 either side of
    // zero, so adding 100.5 keeps the fmod argument positive; its half puts a line at the centre,
    // x = 0.5.
    const double column = std::abs(std::fmod(px * 3.0 + 100.5, 1.0) - 0.5);
    // Rows lie where 0.9 / depth is a whole number and a half: at depths 0.6, 0.36, 0.257 and so
    // on, ever closer together.
    const double row = std::abs(std::fmod(1.0 / std::max(depth, 0.02) * 0.9, 1.0) - 0.5);
    const double width = 0.03 + 0.02 * (1.0 - depth);
    double glow = Smooth(width * 2.0, 0.0, column / std::max(depth * 2.0, 0.4)) +
                  Smooth(0.09, 0.0, row) * std::min(1.0, depth * 4.0);
    // Lines crowd into a shimmer near the horizon: let them fade there.
    glow = std::min(glow, 1.0) * Smooth(0.0, 0.18, depth);
    floor = Add(floor, Hex(0xff4fd8), 0.85 * glow);
    floor = Add(floor, Hex(0xff8a3d), 0.5 * std::exp(-depth * 12.0));
    return floor;
}

// Night sea under a large moon.
Color NightSea(double x, double y, const std::vector<Star>& stars) {
    const double horizon = 0.6;
    const Color moonColor = Hex(0xf7ead0);
    const double mx = 0.66;
    const double my = 0.3;
    const double mr = 0.14;
    if (y < horizon) {
        Color sky = Gradient3(Hex(0x070f24), Hex(0x1b3358), Hex(0x5b7c99), y / horizon, 0.6);
        sky = DrawStars(sky, stars, x, y);
        const double d = std::hypot(x - mx, y - my);
        sky = Add(sky, Hex(0xffe9c4), 0.28 * std::exp(-std::pow(std::max(0.0, d - mr) / 0.1, 2.0)));
        if (d < mr + 0.004) {
            Color moon = moonColor;
            // Soft craters.
            const double c1 = std::hypot(x - (mx - 0.04), y - (my - 0.03));
            const double c2 = std::hypot(x - (mx + 0.05), y - (my + 0.04));
            moon = Mix(moon, Hex(0xd9c9a8),
                       Smooth(0.035, 0.02, c1) * 0.6 + Smooth(0.025, 0.012, c2) * 0.5);
            sky = Mix(sky, moon, Smooth(mr + 0.004, mr - 0.004, d));
        }
        return sky;
    }
    const double depth = (y - horizon) / (1.0 - horizon);
    Color sea = Mix(Hex(0x1d3a5c), Hex(0x06101f), depth);
    // Rolling bands of waves, each a little darker toward the viewer.
    for (int k = 0; k < 6; ++k) {
        // Baselines run from 0.08 to 0.93. A point is darkened once for each wave above it, so at
        // the bottom, after six mixes, about 30% of the starting colour is left (0.82 to the sixth
        // power). The thin highlight marks each crest.
        const double baseline = 0.08 + k * 0.17;
        const double wave = baseline + 0.025 * std::sin(x * (9.0 + k * 3.0) + k * 1.7);
        if (depth > wave) {
            sea = Mix(sea, Hex(0x0a1a30), 0.18);
            sea = Add(sea, Hex(0x9fc4e8), 0.08 * Smooth(0.012, 0.0, depth - wave));
        }
    }
    // The moon's path on the water.
    const double shimmer = 0.5 + 0.5 * std::sin(y * 180.0 + std::sin(x * 40.0) * 2.0);
    // The path widens toward the viewer, from 0.05 at the horizon to 0.17 at the bottom edge.
    const double path = std::exp(-std::pow((x - mx) / (0.05 + depth * 0.12), 2.0));
    sea = Add(sea, moonColor, 0.55 * path * shimmer * (1.0 - depth * 0.6));
    return sea;
}

// Concentric rings with open gaps, like the disks of the game seen head-on.
Color Rings(double x, double y) {
    const double dx = x - 0.5;
    const double dy = y - 0.5;
    const double d = std::hypot(dx, dy);
    Color c = Mix(Hex(0x15484a), Hex(0x071214), Smooth(0.0, 0.75, d));
    // 0 points left, and since y grows downward the angle runs clockwise: 0.25 is up, 0.5 right,
    // 0.75 down.
    const double angle = std::atan2(dy, dx) / kTwoPi + 0.5;  // 0..1
    struct Ring {
        double radius, width, gapStart, gapSize;
        uint32_t color;
    };
    static const Ring kRings[] = {
        {0.42, 0.035, 0.05, 0.22, 0xff6f61},  {0.35, 0.03, 0.40, 0.30, 0x6be0c0},
        {0.285, 0.028, 0.72, 0.18, 0xffd166}, {0.22, 0.026, 0.15, 0.35, 0xff6f61},
        {0.16, 0.024, 0.55, 0.25, 0x6be0c0},  {0.10, 0.022, 0.90, 0.20, 0xffd166},
    };
    for (const Ring& r : kRings) {
        // Clockwise distance from the start of the gap. Adding 1 before fmod lets a gap cross the
        // 0/1 seam: with a start of 0.90, angle 0.05 gives 0.15, inside a gap of 0.20.
        const double a = std::fmod(angle - r.gapStart + 1.0, 1.0);
        const double inGap = Smooth(0.0, 0.01, a) * Smooth(r.gapSize, r.gapSize - 0.01, a);
        const double coverage =
            Smooth(r.width * 0.5 + 0.003, r.width * 0.5 - 0.003, std::abs(d - r.radius));
        const double glow = 0.25 * std::exp(-std::pow((d - r.radius) / (r.width * 1.5), 2.0));
        // The glow goes under the ring's own body, and both are switched off in the gap so that it
        // reads as open.
        c = Add(c, Hex(r.color), glow * (1.0 - inGap));
        c = Mix(c, Hex(r.color), coverage * (1.0 - inGap));
    }
    // The ball in the middle.
    const double ball = Smooth(0.045, 0.04, d);
    c = Mix(c, Mix(Hex(0xffffff), Hex(0xffd166), d / 0.045), ball);
    return c;
}

// A comet over a small planet, in big square pixels.
Color PixelComet(double x, double y, const std::vector<Star>& stars) {
    constexpr int kGrid = 32;
    // Every point in a cell uses the same px and py, which makes the squares flat. The min keeps a
    // coordinate of exactly 1.0 in the last cell, 31.
    const int px = std::min(kGrid - 1, static_cast<int>(x * kGrid));
    const int py = std::min(kGrid - 1, static_cast<int>(y * kGrid));
    // Banded sky: four flat steps of colour, like a limited palette.
    static const uint32_t kSky[] = {0x1a1033, 0x2b1650, 0x3d1d6b, 0x542a86};
    Color c = Hex(kSky[std::min(3, py / 8)]);
    // A star fills the whole cell it falls in; its size plays no part, and brightness only selects
    // one of two colours.
    for (const Star& s : stars) {
        if (static_cast<int>(s.x * kGrid) == px && static_cast<int>(s.y * kGrid) == py) {
            c = s.brightness > 0.7 ? Hex(0xffffff) : Hex(0xb9a7ff);
        }
    }
    // Comet: head at (23, 8), tail toward the lower left.
    const double hx = 23.0;
    const double hy = 8.0;
    // Axes turned by 45 degrees: along grows toward the lower left, across is the distance from
    // the tail's centre line. Cell (18, 13) gives along 7.07 and across 0; the half-width there is
    // 2.8 - 0.92 = 1.88, so it is in the tail, and 7.07 / 3.4 picks colour 2.
    const double along = ((hx - px) + (py - hy)) / std::sqrt(2.0);
    const double across = std::abs((hx - px) - (py - hy)) / std::sqrt(2.0);
    if (along > 0.0 && along < 16.0 && across < 2.8 - along * 0.13) {
        static const uint32_t kTail[] = {0xfff3a0, 0xffb347, 0xff6b5b, 0xc94a8a, 0x7a3a9a};
        c = Hex(kTail[std::min(4, static_cast<int>(along / 3.4))]);
    }
    // On whole cells this distance is 0 or 1 within the limit, so the head is a plus of five
    // cells.
    if (std::abs(px - hx) + std::abs(py - hy) <= 1.5) {
        c = Hex(0xffffff);
    }
    // Planet bottom left with a lit rim and a band.
    const double pdx = px + 0.5 - 8.0;
    const double pdy = py + 0.5 - 25.0;
    const double pd = std::hypot(pdx, pdy);
    if (pd < 8.0) {
        c = Hex(0x2aa198);
        if (pdx + pdy < -4.0) {
            c = Hex(0x7fe0c4);
        }
        if (pdx + pdy > 5.0) {
            c = Hex(0x1c6b73);
        }
        // Only rows 23 and 24 pass. Tested last, the band covers the light and dark sides alike.
        if (std::abs(pdy + 1.0) < 1.0) {
            c = Hex(0xf4d35e);
        }
    }
    return c;
}

// A ringed planet drifting in a nebula.
Color RingedPlanet(double x, double y, const std::vector<Star>& stars) {
    Color c = Mix(Hex(0x05070f), Hex(0x0c1430), y);
    const double n1 = std::exp(-(std::pow((x - 0.25) / 0.3, 2.0) + std::pow((y - 0.3) / 0.2, 2.0)));
    const double n2 =
        std::exp(-(std::pow((x - 0.8) / 0.25, 2.0) + std::pow((y - 0.75) / 0.3, 2.0)));
    c = Add(c, Hex(0x6a2c91), 0.45 * n1);
    c = Add(c, Hex(0x1f6fb2), 0.4 * n2);
    c = DrawStars(c, stars, x, y);

    const double cx = 0.5;
    const double cy = 0.52;
    const double r = 0.2;
    const double tilt = -0.35;
    const double ct = std::cos(tilt);
    const double st = std::sin(tilt);
    // Ring coordinates: an ellipse flattened 3.2 times, turned by the tilt.
    const double rx = (x - cx) * ct - (y - cy) * st;
    const double ry = ((x - cx) * st + (y - cy) * ct) * 3.2;
    const double ringD = std::hypot(rx, ry);
    // Two bands: full cover from 0.295 to 0.365 and from 0.263 to 0.287, with soft edges that end
    // before they meet and leave a dark line between.
    const double ringCover = Smooth(0.006, 0.0, std::abs(ringD - 0.33) - 0.035) * 0.85 +
                             Smooth(0.004, 0.0, std::abs(ringD - 0.275) - 0.012) * 0.6;
    const Color ringColor = Mix(Hex(0x9ad0ff), Hex(0xe6f0ff), (ringD - 0.25) / 0.12);
    // The lower half passes in front. That half is mixed after the planet and the other half
    // before it, so each point gets the ring once and the planet hides the far side.
    const bool ringInFront = ry > 0.0;

    if (!ringInFront) {
        c = Mix(c, ringColor, ringCover);
    }
    const double d = std::hypot(x - cx, y - cy);
    if (d < r + 0.004) {
        // Height of the sphere toward the viewer. The soft edge reaches slightly past r, where the
        // root's argument would turn negative without the max.
        const double nz = std::sqrt(std::max(0.0, 1.0 - (d / r) * (d / r)));
        const double lx = (x - cx) / r;
        const double ly = (y - cy) / r;
        // Dot product with a nearly unit-length light direction from the upper left, slightly in
        // front; points facing away get 0.
        const double light = std::clamp(-0.55 * lx - 0.55 * ly + 0.63 * nz, 0.0, 1.0);
        const double bands = 0.5 + 0.5 * std::sin(ly * 14.0 + std::sin(lx * 3.0));
        Color planet = Mix(Hex(0x3b1f6e), Hex(0xe76f51), bands * 0.6 + 0.2);
        planet = Mix(Hex(0x120a24), planet, 0.25 + 0.9 * light);
        c = Mix(c, planet, Smooth(r + 0.004, r - 0.004, d));
    }
    if (ringInFront) {
        c = Mix(c, ringColor, ringCover);
    }
    return c;
}

// Clamps while the value is still an int: 1.2 gives 306 and then 255, where narrowing first would
// wrap to 50.
uint8_t ToByte(double v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255));
}

}  // namespace

std::vector<uint8_t> PaintAlbumArt(ArtTheme theme, uint64_t seed, int size) {
    Rng rng(seed);
    // A limit of 0.55 keeps stars above the horizons at 0.6 and 0.64; the ringed planet has no
    // horizon and uses the full height.
    const std::vector<Star> stars = MakeStars(rng, theme == ArtTheme::PixelComet ? 28 : 60,
                                              theme == ArtTheme::RingedPlanet ? 1.0 : 0.55);
    // The lambdas hold stars by reference, so shade must not outlive this call. A new theme needs
    // its own case: calling an empty std::function throws.
    std::function<Color(double, double)> shade;
    switch (theme) {
        case ArtTheme::Sunset:
            shade = [&](double x, double y) { return Sunset(x, y, stars); };
            break;
        case ArtTheme::NightSea:
            shade = [&](double x, double y) { return NightSea(x, y, stars); };
            break;
        case ArtTheme::Rings:
            shade = [](double x, double y) { return Rings(x, y); };
            break;
        case ArtTheme::PixelComet:
            shade = [&](double x, double y) { return PixelComet(x, y, stars); };
            break;
        case ArtTheme::RingedPlanet:
            shade = [&](double x, double y) { return RingedPlanet(x, y, stars); };
            break;
    }
    // The cast comes first so that the product is computed in size_t rather than int.
    std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
    const bool pixelated = theme == ArtTheme::PixelComet;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Color sum;
            // Four samples per pixel smooth the edges (pixel art keeps its hard ones).
            const int samples = pixelated ? 1 : 2;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = (px + (sx + 0.5) / samples) / size;
                    const double y = (py + (sy + 0.5) / samples) / size;
                    // With two samples a side the offsets are 0.25 and 0.75 of a pixel and each
                    // sample weighs a quarter. Averaging happens before the conversion to bytes,
                    // so the rounding is done once.
                    sum = Add(sum, shade(x, y), 1.0 / (samples * samples));
                }
            }
            const size_t at = (static_cast<size_t>(py) * size + px) * 3;
            rgb[at] = ToByte(sum.r);
            rgb[at + 1] = ToByte(sum.g);
            rgb[at + 2] = ToByte(sum.b);
        }
    }
    return rgb;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int size) {
    // This is a global of the stb library, so it also applies to later PNG writes elsewhere in the
    // process.
    stbi_write_png_compression_level = 9;
    // The last argument is the byte length of a row: rows are packed without padding, and rgb must
    // hold size * size * 3 bytes.
    return stbi_write_png(path.c_str(), size, size, 3, rgb.data(), size * 3) != 0;
}

bool WritePngRgba(const std::string& path, const std::vector<uint8_t>& rgba, int size) {
    stbi_write_png_compression_level = 9;
    return stbi_write_png(path.c_str(), size, size, 4, rgba.data(), size * 4) != 0;
}

}  // namespace orbitune::songgen
