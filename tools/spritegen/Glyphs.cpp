/*
 * Looks up an icon by name and hands back a function that maps a point to a signed distance,
 * negative inside the shape. Each shape is built from the primitives in Sdf.h and joined with
 * Union, Subtract and Intersect, so the order of those calls decides which part covers or cuts
 * another. Nothing is drawn here: the returned function has to be evaluated point by point. The
 * shapes keep no changing state between calls, and only the equalizer depends on the sprite's
 * width.
 */
#include "Glyphs.h"

#include "Sdf.h"

#include <map>

namespace orbitune::sprites {

namespace {

float Play(vec2 p) {
    static const std::vector<vec2> corners{{-0.42f, 0.62f}, {-0.42f, -0.62f}, {0.66f, 0.0f}};
    // Taking 0.1 off the distance pushes the edge out by 0.1 and rounds the corners, so the tip at
    // x 0.66 reaches 0.76.
    return Polygon(p, corners) - 0.1f;
}

float Pause(vec2 p) {
    return Union(RoundBox(p, {-0.32f, 0.0f}, {0.17f, 0.68f}, 0.1f),
                 RoundBox(p, {0.32f, 0.0f}, {0.17f, 0.68f}, 0.1f));
}

float Stop(vec2 p) {
    return RoundBox(p, {0.0f, 0.0f}, {0.6f, 0.6f}, 0.14f);
}

float NoteHead(vec2 p, vec2 centre) {
    return Ellipse(Rotate(p - centre, 0.45f), {0.0f, 0.0f}, {0.25f, 0.18f});
}

float Music(vec2 p) {
    const vec2 left(-0.42f, -0.52f);
    const vec2 right(0.46f, -0.38f);
    float d = Union(NoteHead(p, left), NoteHead(p, right));
    d = Union(d, RoundBox(p, {left.x + 0.18f, 0.1f}, {0.06f, 0.62f}, 0.02f));
    d = Union(d, RoundBox(p, {right.x + 0.18f, 0.24f}, {0.06f, 0.62f}, 0.02f));
    const std::vector<vec2> beam{{left.x + 0.12f, 0.52f},
                                 {right.x + 0.24f, 0.78f},
                                 {right.x + 0.24f, 0.52f},
                                 {left.x + 0.12f, 0.26f}};
    return Union(d, Polygon(p, beam) - 0.02f);
}

float Ball(vec2 p) {
    const float disc = Circle(p, {0.0f, 0.0f}, 0.76f);
    // A shine cut out near the lit side.
    const float shine = Arc(p, {0.0f, 0.0f}, 0.5f, 2.2f, 0.55f, 0.13f);
    return Subtract(disc, shine);
}

float Diamond(vec2 p) {
    static const std::vector<vec2> outline{
        {-0.36f, 0.6f}, {0.36f, 0.6f}, {0.8f, 0.16f}, {0.0f, -0.74f}, {-0.8f, 0.16f}};
    float d = Polygon(p, outline) - 0.04f;
    // Facets: the girdle and the two cuts down to the point.
    const float cut = 0.035f;
    // The line runs to 0.9 on both sides, past the grown corners near 0.84, so it cuts right
    // through the outline.
    d = Subtract(d, Capsule(p, {-0.9f, 0.16f}, {0.9f, 0.16f}, cut));
    d = Subtract(d, Capsule(p, {-0.3f, 0.16f}, {0.0f, -0.74f}, cut));
    d = Subtract(d, Capsule(p, {0.3f, 0.16f}, {0.0f, -0.74f}, cut));
    d = Subtract(d, Capsule(p, {-0.36f, 0.6f}, {-0.3f, 0.16f}, cut));
    d = Subtract(d, Capsule(p, {0.36f, 0.6f}, {0.3f, 0.16f}, cut));
    return d;
}

float Video(vec2 p) {
    const float body = RoundBox(p, {-0.2f, 0.0f}, {0.58f, 0.46f}, 0.16f);
    static const std::vector<vec2> lens{{0.34f, 0.0f}, {0.84f, 0.4f}, {0.84f, -0.4f}};
    // The lens tip at x 0.34 lies inside the body, whose right edge is at -0.2 + 0.58 = 0.38, so
    // the two parts join without a gap.
    return Union(body, Polygon(p, lens) - 0.06f);
}

float Back(vec2 p) {
    const float w = 0.12f;
    float d = Capsule(p, {-0.6f, 0.0f}, {0.62f, 0.0f}, w);
    d = Union(d, Capsule(p, {-0.6f, 0.0f}, {-0.06f, 0.56f}, w));
    return Union(d, Capsule(p, {-0.6f, 0.0f}, {-0.06f, -0.56f}, w));
}

float Close(vec2 p) {
    const float w = 0.13f;
    return Union(Capsule(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, w),
                 Capsule(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, w));
}

float Lock(vec2 p) {
    const float body = RoundBox(p, {0.0f, -0.3f}, {0.62f, 0.48f}, 0.14f);
    // Arc takes a full width and Capsule a radius, so 0.16 and 0.08 give the same stroke. The legs
    // go down to y 0, below the body's top at 0.18, which keeps the shackle attached.
    const float shackle =
        Union(Arc(p, {0.0f, 0.3f}, 0.38f, glm::half_pi<float>(), glm::half_pi<float>(), 0.16f),
              Union(Capsule(p, {-0.38f, 0.3f}, {-0.38f, 0.0f}, 0.08f),
                    Capsule(p, {0.38f, 0.3f}, {0.38f, 0.0f}, 0.08f)));
    const float keyhole =
        Union(Circle(p, {0.0f, -0.2f}, 0.13f), RoundBox(p, {0.0f, -0.4f}, {0.055f, 0.2f}, 0.05f));
    return Subtract(Union(body, shackle), keyhole);
}

float WifiOff(vec2 p) {
    const vec2 centre(0.0f, -0.6f);
    const float spread = 0.78f;
    const float w = 0.15f;
    float d = Circle(p, centre, 0.13f);
    d = Union(d, Arc(p, centre, 0.46f, glm::half_pi<float>(), spread, w));
    d = Union(d, Arc(p, centre, 0.82f, glm::half_pi<float>(), spread, w));
    d = Union(d, Arc(p, centre, 1.18f, glm::half_pi<float>(), spread, w));
    // A slash through it with clear space on both sides.
    const vec2 a(-0.72f, 0.76f);
    const vec2 b(0.72f, -0.7f);
    // The wide cut must come before the thin slash is added, or it would erase the slash. It
    // leaves 0.16 - 0.075 = 0.085 clear on each side.
    d = Subtract(d, Capsule(p, a, b, 0.16f));
    return Union(d, Capsule(p, a, b, 0.075f));
}

float Heart(vec2 p) {
    // The classic two-circle heart, its point at the bottom.
    vec2 q = (p + vec2(0.0f, 0.66f)) / 1.3f;
    // Mirroring x means only the right half has to be solved.
    q.x = std::fabs(q.x);
    float d;
    // Above this diagonal the nearest edge is the lobe's circle. Below it, the nearest is either
    // the notch at (0, 1) or the straight side x = y, and points with x > y are outside.
    if (q.y + q.x > 1.0f) {
        d = glm::length(q - vec2(0.25f, 0.75f)) - std::sqrt(2.0f) / 4.0f;
    } else {
        const vec2 a = q - vec2(0.0f, 1.0f);
        const vec2 b = q - 0.5f * std::max(q.x + q.y, 0.0f);
        d = std::sqrt(std::min(glm::dot(a, a), glm::dot(b, b))) * (q.x > q.y ? 1.0f : -1.0f);
    }
    // Undoes the division by 1.3, so the distance is in sprite units again.
    return d * 1.3f;
}

// A cog: a ring with eight square teeth round a hole.
float Gear(vec2 p) {
    constexpr int kTeeth = 8;
    float d = Circle(p, {0.0f, 0.0f}, 0.6f);
    for (int i = 0; i < kTeeth; ++i) {
        // The sample is turned instead of the tooth, so one box at the top serves for all eight.
        // It starts at 0.5, inside the disc's 0.6, and so stays joined to it.
        const vec2 q = Rotate(p, glm::two_pi<float>() * static_cast<float>(i) / kTeeth);
        d = Union(d, RoundBox(q, {0.0f, 0.7f}, {0.15f, 0.2f}, 0.05f));
    }
    return Subtract(d, Circle(p, {0.0f, 0.0f}, 0.25f));
}

// Bars standing on the bottom edge, spread over the sprite's width.
GlyphShape Equalizer(float halfWidth) {
    return [halfWidth](vec2 p) {
        static constexpr float kHeights[] = {0.55f, 0.95f, 0.7f, 1.0f, 0.45f};
        constexpr int kBars = 5;
        const float pitch = 2.0f * halfWidth / kBars;
        const float half = pitch * 0.3f;
        // Starts far outside everything, so the first bar replaces it in the Union.
        float d = 1e9f;
        for (int i = 0; i < kBars; ++i) {
            const float x = -halfWidth + pitch * (i + 0.5f);
            const float top = -1.0f + 1.9f * kHeights[i];
            // Half the height from the common foot at -0.95 to the top. For 1.0 the top is 0.9 and
            // h is 0.925, so the box centred at top - h ends exactly at -0.95.
            const float h = (top + 0.95f) * 0.5f;
            d = Union(d, RoundBox(p, {x, top - h}, {half, h}, half * 0.6f));
        }
        return d;
    };
}

// The logo: a ball with an orbit around it and a moon on the orbit.
float Orbit(vec2 p) {
    const float ball = Circle(p, {0.0f, 0.0f}, 0.44f);
    const float tilt = 0.42f;
    // Turning the sample back by the tilt lets the ring be measured as an upright ellipse; q.y
    // then tells its near half (negative) from its far half.
    const vec2 q = Rotate(p, -tilt);
    const float ring = std::fabs(Ellipse(q, {0.0f, 0.0f}, {0.88f, 0.36f})) - 0.06f;
    const float front = Intersect(ring, q.y);
    const float back = Intersect(ring, -q.y);
    const float gap = 0.06f;
    // The angle -0.5 puts the moon on the front half, and it is turned by the same tilt to stay on
    // the ring.
    const vec2 moonAt = Rotate(vec2(0.88f * std::cos(-0.5f), 0.36f * std::sin(-0.5f)), tilt);
    const float moon = Circle(p, moonAt, 0.12f);
    // The front half cuts a gap into the ball, while the ball cuts the back half, so the ring
    // seems to pass round it.
    float d = Subtract(ball, front - gap);
    d = Union(d, Subtract(back, ball - gap));
    d = Subtract(d, moon - gap);
    d = Union(d, front);
    // Has to follow the union with the front half, which would otherwise run up to the moon
    // without a gap.
    d = Subtract(d, moon - gap);
    return Union(d, moon);
}

}  // namespace

GlyphShape Glyph(const std::string& name, float halfWidth) {
    static const std::map<std::string, float (*)(vec2)> kFixed{
        {"orbit", Orbit}, {"play", Play},        {"pause", Pause}, {"stop", Stop}, {"music", Music},
        {"ball", Ball},   {"diamond", Diamond},  {"video", Video}, {"back", Back}, {"close", Close},
        {"lock", Lock},   {"wifi_off", WifiOff}, {"heart", Heart}, {"gear", Gear}};
    // Kept out of the table because its shape captures halfWidth, which a plain function pointer
    // cannot carry.
    if (name == "equalizer") {
        return Equalizer(halfWidth);
    }
    if (auto it = kFixed.find(name); it != kFixed.end()) {
        return it->second;
    }
    return {};
}

}  // namespace orbitune::sprites
