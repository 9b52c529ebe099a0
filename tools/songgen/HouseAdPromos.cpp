/*
 * Holds the promos and paints each one's video, jingle and icon in code. PaintPromo draws every
 * frame on a fresh Canvas with the scene the promo's number selects, adds the ground strip on top,
 * and then synthesises the stereo sound. Scenes depend only on the time passed in, so any frame
 * can be painted alone. PaintPromoIcon reuses the same canvas and colours for a small still with
 * transparent corners. Canvas drops pixels outside its bounds, which lets shapes slide off the
 * edges.
 */
#include "HouseAdPromos.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbitune::songgen {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// How much of pixel (x, y) a rounded rectangle covers, with a one-pixel soft edge.
double RoundedCoverage(int x, int y, double x0, double y0, double x1, double y1, double r) {
    // qx and qy measure how far the pixel's centre lies outside the rectangle shrunk by r, and are
    // 0 within it. For a square from 0 to 100 with r = 20, pixel (0, 50) has qx 19.5 and coverage
    // 1, while corner pixel (0, 0) is 27.6 away and gets 0.
    const double qx = std::max({x0 + r - (x + 0.5), (x + 0.5) - (x1 - r), 0.0});
    const double qy = std::max({y0 + r - (y + 0.5), (y + 0.5) - (y1 - r), 0.0});
    return std::clamp(r - std::hypot(qx, qy) + 0.5, 0.0, 1.0);
}

class Canvas {
  public:
    Canvas(int width, int height) : _w(width), _h(height), _px(size_t(width) * height * 3, 0) {}

    // The one place that writes pixels, and so the one bounds check the shapes rely on. Capping
    // alpha at 1 keeps the mix between the two colours and within a byte.
    void Blend(int x, int y, const Rgb& c, double alpha) {
        if (x < 0 || y < 0 || x >= _w || y >= _h || alpha <= 0.0) {
            return;
        }
        alpha = std::min(alpha, 1.0);
        std::uint8_t* p = &_px[(size_t(y) * _w + x) * 3];
        for (int k = 0; k < 3; ++k) {
            p[k] = static_cast<std::uint8_t>(std::lround(p[k] * (1.0 - alpha) + c[k] * alpha));
        }
    }
    void Gradient(const Rgb& top, const Rgb& bottom) {
        for (int y = 0; y < _h; ++y) {
            // Dividing by _h - 1 makes the first row exactly top and the last exactly bottom; the
            // canvas must be at least two rows high.
            const double t = double(y) / (_h - 1);
            Rgb c;
            for (int k = 0; k < 3; ++k) {
                c[k] = static_cast<std::uint8_t>(std::lround(top[k] + (bottom[k] - top[k]) * t));
            }
            for (int x = 0; x < _w; ++x) {
                Blend(x, y, c, 1.0);
            }
        }
    }
    // Edges are hard: a pixel that is touched at all is painted in full, so x from 10.4 to 12.2
    // fills columns 10, 11 and 12.
    void Rect(double x0, double y0, double x1, double y1, const Rgb& c, double alpha = 1.0) {
        for (int y = std::max(0, int(y0)); y < std::min(_h, int(std::ceil(y1))); ++y) {
            for (int x = std::max(0, int(x0)); x < std::min(_w, int(std::ceil(x1))); ++x) {
                Blend(x, y, c, alpha);
            }
        }
    }
    // A disc with a one-pixel soft edge.
    void Disc(double cx, double cy, double r, const Rgb& c, double alpha = 1.0) {
        // The box is one pixel wider than the radius to make room for the soft edge, and is
        // clipped to the canvas.
        for (int y = std::max(0, int(cy - r - 1)); y <= std::min(_h - 1, int(cy + r + 1)); ++y) {
            for (int x = std::max(0, int(cx - r - 1)); x <= std::min(_w - 1, int(cx + r + 1));
                 ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                Blend(x, y, c, alpha * std::clamp(r - d + 0.5, 0.0, 1.0));
            }
        }
    }
    void RoundedRect(double x0, double y0, double x1, double y1, double r, const Rgb& c) {
        for (int y = std::max(0, int(y0)); y < std::min(_h, int(std::ceil(y1))); ++y) {
            for (int x = std::max(0, int(x0)); x < std::min(_w, int(std::ceil(x1))); ++x) {
                Blend(x, y, c, RoundedCoverage(x, y, x0, y0, x1, y1, r));
            }
        }
    }
    // Mutable so that PaintPromo can move the buffer out; the canvas must not be drawn on after
    // that.
    std::vector<std::uint8_t>& pixels() { return _px; }

  private:
    int _w;
    int _h;
    std::vector<std::uint8_t> _px;
};

// Unlike the canvas blend, t is not clamped; it must stay within 0 and 1 for the result to fit a
// byte.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    Rgb c;
    for (int k = 0; k < 3; ++k) {
        c[k] = static_cast<std::uint8_t>(std::lround(a[k] + (b[k] - a[k]) * t));
    }
    return c;
}

// A runner hops over a scrolling skyline at sunset.
void PaintSkyline(Canvas& c, const HouseAdPromo& p, double t, double ground) {
    c.Gradient({255, 150, 96}, {118, 58, 160});
    c.Disc(kPromoWidth * 0.7, ground * 0.45, 80, {255, 226, 120});
    const Rgb building{52, 30, 84};
    for (int i = 0; i < 8; ++i) {
        const double width = 90 + 37 * (i % 3);
        // Eight buildings 130 apart make a lap of 1040, so the wrap keeps their spacing. Building
        // 0 is at -160 after one second; after two it would be at -320 and reappears at 720. The
        // limit of -200 lies beyond the widest building, 164, so it has left the picture before it
        // jumps.
        double x = std::fmod(i * 130.0 - t * 160.0, 1040.0);
        if (x < -200) {
            x += 1040.0;
        }
        // The remainder cycles through 0, 3, 2, 1, giving heights of 180, 450, 360 and 270.
        const double top = ground - 180 - 90 * ((i * 7) % 4);
        c.Rect(x, top, x + width, ground, building);
        for (double wy = top + 24; wy < ground - 30; wy += 46) {
            c.Rect(x + 18, wy, x + 34, wy + 20, {255, 210, 110}, 0.8);
        }
    }
    const double phase = std::fmod(t * 1.25, 1.0);
    // A parabola that is 0 at both ends of a hop and 1 in the middle, so successive hops join
    // without a jump. One hop takes 0.8 seconds and rises 260 pixels.
    const double hop = 4.0 * phase * (1.0 - phase);
    const double y = ground - 70 - 260 * hop;
    c.RoundedRect(160, y - 70, 230, y, 14, p.accent);
    c.Disc(205, y - 46, 7, {40, 20, 60});
}

// Tiles slide across a tide pool; a wave rolls under them.
void PaintTiles(Canvas& c, const HouseAdPromo& p, double t, double ground) {
    c.Gradient({18, 70, 150}, {8, 30, 80});
    const Rgb colours[4] = {p.accent, {250, 120, 150}, {120, 230, 200}, {250, 240, 200}};
    const double cell = 150;
    const double left = (kPromoWidth - 3 * cell) / 2;
    const double top = 220;
    for (int i = 0; i < 9; ++i) {
        const int row = i / 3;
        const int col = i % 3;
        // The rows take turns, one second each. The sine completes a full turn in that second and
        // is 0 at both ends, so a row is back in place when the next one starts.
        const double slide = (row == int(t) % 3) ? std::sin(t * std::numbers::pi * 2) * 40 : 0.0;
        const double x = left + col * cell + slide;
        const double y = top + row * cell;
        c.RoundedRect(x + 8, y + 8, x + cell - 8, y + cell - 8, 22, colours[(i + row) % 4]);
    }
    // The water is built from columns one pixel wide, each from its own crest down to the ground.
    // It is drawn after the tiles and so covers them where they meet.
    for (int x = 0; x < kPromoWidth; ++x) {
        const double crest = ground - 60 - 22 * std::sin(x / 60.0 + t * 3.0);
        c.Rect(x, crest, x + 1, ground, {40, 140, 220});
    }
}

// A spark of light finds its way through a maze of glowing walls.
void PaintMaze(Canvas& c, const HouseAdPromo& p, double t, double ground) {
    c.Gradient({20, 16, 44}, {10, 8, 24});
    const Rgb wall = Mix({90, 80, 200}, p.accent, 0.3);
    for (int i = 0; i < 6; ++i) {
        const double y = 180 + i * 100.0;
        // Each wall is two bars with an opening 120 wide between them. The remainder spreads the
        // openings: they start at 80, 253, 126, 299, 172 and 345.
        const double gap = 80 + ((i * 173) % 300);
        c.Rect(40, y, gap, y + 14, wall);
        c.Rect(gap + 120, y, kPromoWidth - 40, y + 14, wall);
    }
    const double along = std::fmod(t / kPromoSeconds, 1.0);
    const double sy = 130 + along * (ground - 200);
    const double sx = kPromoWidth / 2 + std::sin(t * 2.4) * 170;
    // Ten faint discs overlap more and more toward the middle, where the accent adds up to about
    // 57% (1 - 0.92 to the tenth power); that makes a soft glow.
    for (int r = 60; r > 0; r -= 6) {
        c.Disc(sx, sy, r, p.accent, 0.08);
    }
    c.Disc(sx, sy, 16, {255, 255, 230});
}

}  // namespace

// The values fill HouseAdPromo by position, so their order must follow its declaration. The first
// string names the output files, the lone integer selects the scene, and the last list holds the
// jingle's pitches in hertz, the fourth an octave above the first.
std::vector<HouseAdPromo> HouseAdPromos() {
    return {
        {"skyline-hop",
         "Skyline Hop",
         "Hop the rooftops before the sun goes down",
         "https://example.com/apps/skyline-hop",
         {46, 196, 120},
         {255, 214, 64},
         0,
         {392.00, 493.88, 587.33, 783.99}},
        {"tidal-tiles",
         "Tidal Tiles",
         "Slide the tiles, ride the tide",
         "https://example.com/apps/tidal-tiles",
         {236, 84, 64},
         {255, 196, 90},
         1,
         {349.23, 440.00, 523.25, 698.46}},
        {"lumen-maze",
         "Lumen Maze",
         "One spark, a thousand glowing paths",
         "https://example.com/apps/lumen-maze",
         {250, 200, 40},
         {150, 120, 255},
         2,
         {329.63, 415.30, 493.88, 659.25}},
    };
}

VideoClip PaintPromo(const HouseAdPromo& promo) {
    VideoClip clip;
    clip.width = kPromoWidth;
    clip.height = kPromoHeight;
    clip.fps = kPromoFps;
    const int frames = int(std::lround(kPromoSeconds * kPromoFps));
    const double ground = kPromoHeight * (1.0 - kGroundShare);
    for (int f = 0; f < frames; ++f) {
        const double t = double(f) / kPromoFps;
        Canvas canvas(kPromoWidth, kPromoHeight);
        // A scene number other than 0 or 1 paints the maze; the icon below makes the same choice.
        if (promo.scene == 0) {
            PaintSkyline(canvas, promo, t, ground);
        } else if (promo.scene == 1) {
            PaintTiles(canvas, promo, t, ground);
        } else {
            PaintMaze(canvas, promo, t, ground);
        }
        // Painted after the scene so that it covers whatever reaches below the ground line.
        canvas.Rect(0, ground, kPromoWidth, kPromoHeight, promo.groundColour);
        clip.frames.push_back(std::move(canvas.pixels()));
    }
    // The jingle: the chord's notes one after another, each a plucked sine with a fifth.
    const auto samples = static_cast<size_t>(kPromoSeconds * clip.sampleRate);
    clip.left.assign(samples, 0.0f);
    clip.right.assign(samples, 0.0f);
    const double step = 0.25;
    // A note starts every quarter second but rings for 0.6, so notes overlap and have to be added
    // to the buffers, not stored. The last one starts more than half a second before the end.
    for (int n = 0; n * step < kPromoSeconds - 0.5; ++n) {
        // Four notes as listed, then the same four an octave up: for the first promo, n = 5 plays
        // 493.88 * 2 = 987.76 Hz.
        const double freq = promo.notes[size_t(n % 4)] * (n % 8 >= 4 ? 2.0 : 1.0);
        const auto start = static_cast<size_t>(n * step * clip.sampleRate);
        const double pan = (n % 2 == 0) ? 0.35 : 0.65;
        // The second condition stops a late note from writing past the end of the buffers.
        for (size_t i = 0; i < size_t(0.6 * clip.sampleRate) && start + i < samples; ++i) {
            const double s = double(i) / clip.sampleRate;
            // The level rises over 5 ms, which avoids a click at the start, and has decayed to
            // about 1.5% when the note is cut at 0.6 seconds.
            const double env = std::exp(-s * 7.0) * std::min(1.0, s * 200.0);
            const double v = 0.18 * env *
                             (std::sin(2 * std::numbers::pi * freq * s) +
                              0.3 * std::sin(2 * std::numbers::pi * freq * 1.5 * s));
            clip.left[start + i] += float(v * (1.0 - pan));
            clip.right[start + i] += float(v * pan);
        }
    }
    // Fade the last tenth of a second so a loop does not click.
    for (size_t i = 0; i < size_t(0.1 * clip.sampleRate); ++i) {
        const float g = float(i) / float(0.1 * clip.sampleRate);
        clip.left[samples - 1 - i] *= g;
        clip.right[samples - 1 - i] *= g;
    }
    return clip;
}

std::vector<std::uint8_t> PaintPromoIcon(const HouseAdPromo& promo, int size) {
    Canvas c(size, size);
    const double s = size;
    const double corner = s * 0.22;
    // Each colour matches one end of that scene's background gradient, so icon and video look
    // related.
    const Rgb back = promo.scene == 0   ? Rgb{118, 58, 160}
                     : promo.scene == 1 ? Rgb{18, 70, 150}
                                        : Rgb{20, 16, 44};
    c.RoundedRect(0, 0, s, s, corner, back);
    c.Rect(s * 0.12, s * 0.72, s * 0.88, s * 0.8, promo.groundColour);
    if (promo.scene == 0) {
        c.RoundedRect(s * 0.38, s * 0.38, s * 0.62, s * 0.62, s * 0.05, promo.accent);
    } else if (promo.scene == 1) {
        for (int i = 0; i < 4; ++i) {
            const double x = s * (0.24 + 0.28 * (i % 2));
            const double y = s * (0.16 + 0.28 * (i / 2));
            c.RoundedRect(x, y, x + s * 0.24, y + s * 0.24, s * 0.05, promo.accent);
        }
    } else {
        // The same layering as the spark in the maze: overlapping faint discs brighten toward the
        // centre.
        for (int r = int(s * 0.3); r > 0; r -= 4) {
            c.Disc(s * 0.5, s * 0.45, r, promo.accent, 0.12);
        }
        c.Disc(s * 0.5, s * 0.45, s * 0.08, {255, 255, 230});
    }
    // Outside the rounded square the icon is clear: it sits on light banners and dark cards.
    const std::vector<std::uint8_t>& rgb = c.pixels();
    std::vector<std::uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const size_t i = static_cast<size_t>(y) * size + x;
            for (int k = 0; k < 3; ++k) {
                rgba[i * 4 + k] = rgb[i * 3 + k];
            }
            // Alpha uses the same corner radius as the background shape, so the transparent edge
            // follows the painted one exactly.
            rgba[i * 4 + 3] = static_cast<std::uint8_t>(
                std::lround(255.0 * RoundedCoverage(x, y, 0.0, 0.0, s, s, corner)));
        }
    }
    return rgba;
}

}  // namespace orbitune::songgen
