/*
 * Computes the colour of one sample point for each ball skin. A skin function measures its shapes
 * as signed distances, negative inside, turns them into alpha with Coverage and stacks them with
 * Over. Layers are painted back to front, so the order of the Over calls decides what hides what.
 * Lit gives the round skins and the animal heads one common light direction. BallSkin looks a
 * function up by name, and Bitmap::Draw then calls it for its samples.
 */
#include "BallSkins.h"

#include "Sdf.h"

#include <map>

namespace orbitune::sprites {

namespace {

const glm::vec3 kLight = glm::normalize(glm::vec3(-0.5f, 0.65f, 0.75f));

// Lights `colour` as if the point lay on a sphere of `radius` around `centre`: a soft
// diffuse term and a small highlight towards the upper left.
Rgba Lit(const Rgba& colour, vec2 p, vec2 centre, float radius, float gloss = 1.0f) {
    const vec2 q = (p - centre) / radius;
    // Points beyond the radius, such as the tips of the owl's tufts, would put a negative number
    // under the root and give NaN. The clamp lights them as if they lay on the rim.
    const float z = std::sqrt(std::max(0.0f, 1.0f - glm::dot(q, q)));
    const glm::vec3 n = glm::normalize(glm::vec3(q, z + 1e-4f));
    // Runs from 0.45 in shadow to 1.15 facing the light. The part up to 1 scales the colour; the
    // excess, at most 0.15, becomes a mix of up to 0.075 towards white.
    const float diffuse = 0.45f + 0.7f * std::max(glm::dot(n, kLight), 0.0f);
    const glm::vec3 half = glm::normalize(kLight + glm::vec3(0.0f, 0.0f, 1.0f));
    // The half vector lies between the light and a viewer on the z axis, and the high power keeps
    // the spot small. Fox passes a gloss of 0.4 for a duller coat.
    const float highlight = std::pow(std::max(glm::dot(n, half), 0.0f), 60.0f) * gloss;
    Rgba lit = Shade(colour, std::min(diffuse, 1.0f));
    lit = Mix(lit, Rgba{1.0f, 1.0f, 1.0f, colour.a}, std::max(diffuse - 1.0f, 0.0f) * 0.5f);
    return Over(lit, Rgba{1.0f, 1.0f, 1.0f, 1.0f}, highlight);
}

// A disc lit as a sphere.
Rgba Sphere(Rgba under, vec2 p, float pixel, vec2 centre, float radius, const Rgba& colour) {
    return Over(under, Lit(colour, p, centre, radius), Coverage(Circle(p, centre, radius), pixel));
}

Rgba Classic(vec2 p, float pixel) {
    return Sphere({}, p, pixel, {0.0f, 0.0f}, 0.86f, Hex(0x3FE0FF));
}

Rgba Glass(vec2 p, float pixel) {
    const float radius = 0.86f;
    const float d = Circle(p, {0.0f, 0.0f}, radius);
    const vec2 q = p / radius;
    const float z = std::sqrt(std::max(0.0f, 1.0f - glm::dot(q, q)));
    // Clear in the middle, denser towards the rim.
    const float rim = std::pow(1.0f - z, 1.6f);
    // Alpha is 0.28 at the centre and 0.90 at the edge. Halfway out z is 0.866 and rim about 0.04,
    // so alpha is still only about 0.30.
    Rgba body = Hex(0xA8ECFF, 0.28f + 0.62f * rim);
    // Six times the pixel size blurs the edge of the spot over three pixels. Over raises alpha
    // too, so the reflection is more solid than the glass around it.
    body =
        Over(body, Rgba{1.0f, 1.0f, 1.0f, 1.0f},
             Coverage(Ellipse(Rotate(p - vec2(-0.32f, 0.38f), 0.7f), {0.0f, 0.0f}, {0.22f, 0.12f}),
                      pixel * 6.0f) *
                 0.9f);
    body = Over(body, Rgba{1.0f, 1.0f, 1.0f, 1.0f},
                Coverage(Arc(p, {0.0f, 0.0f}, 0.66f, -0.8f, 0.5f, 0.06f), pixel * 3.0f) * 0.55f);
    return Over({}, body, Coverage(d, pixel));
}

Rgba Planet(vec2 p, float pixel) {
    const float tilt = 0.35f;
    // Turns the sample into the ring's frame, where the ring is an axis-aligned ellipse and the
    // sign of q.y tells the far half from the near one.
    const vec2 q = Rotate(p, -tilt);
    const float band = std::fabs(Ellipse(q, {0.0f, 0.0f}, {0.9f, 0.28f})) - 0.065f;
    const Rgba ringColour = Hex(0xFFE3B3);
    Rgba out{};
    // The far half (q.y above 0) goes down first, then the planet, then the near half, so that the
    // ring passes behind the planet and in front of it.
    out = Over(out, Shade(ringColour, 0.8f), Coverage(Intersect(band, -q.y), pixel));
    const float radius = 0.62f;
    // Warm bands across the planet, slightly wavy.
    const float wave = std::sin(q.y * 14.0f + std::sin(q.x * 5.0f) * 0.8f);
    const Rgba surface = Mix(Hex(0xFF8A3D), Hex(0xFFB86B), 0.5f + 0.5f * wave);
    // The bands follow the tilted q, but the light uses p and so stays put when the tilt changes.
    out = Over(out, Lit(surface, p, {0.0f, 0.0f}, radius),
               Coverage(Circle(p, {0.0f, 0.0f}, radius), pixel));
    const float lit = 0.85f + 0.25f * std::clamp(-q.x, -1.0f, 1.0f);
    return Over(out, Shade(ringColour, lit), Coverage(Intersect(band, q.y), pixel));
}

Rgba Cube(vec2 p, float pixel) {
    // An isometric cube: three faces of one hexagon.
    const float r = 0.8f;
    std::vector<vec2> hex;
    for (int i = 0; i < 6; ++i) {
        // Corners run counter-clockwise from the top: 1 is upper left, 3 bottom, 5 upper right.
        // The faces and edge lines below rely on this numbering.
        const float a = glm::half_pi<float>() + glm::pi<float>() / 3.0f * static_cast<float>(i);
        hex.push_back(r * vec2(std::cos(a), std::sin(a)));
    }
    const vec2 c(0.0f, 0.0f);
    const Rgba base = Hex(0x8F6BFF);
    const float top = Polygon(p, {hex[0], hex[1], c, hex[5]});
    const float left = Polygon(p, {hex[1], hex[2], hex[3], c});
    // The right face is whatever the other two tests leave over, so it has no polygon.
    Rgba face = Shade(base, 0.62f);
    if (top <= 0.0f) {
        face = Shade(base, 1.25f);
    } else if (left <= 0.0f) {
        face = base;
    }
    // A touch of gradient on each face, lighter towards the top.
    face = Shade(face, 0.92f + 0.1f * p.y);
    const float edges = Union(Capsule(p, c, hex[1], 0.012f),
                              Union(Capsule(p, c, hex[3], 0.012f), Capsule(p, c, hex[5], 0.012f)));
    face = Over(face, Rgba{1.0f, 1.0f, 1.0f, 1.0f}, Coverage(edges, pixel) * 0.35f);
    // Pulling the corners in to 0.93 and growing the outline by 0.05 rounds them but leaves the
    // flat sides in place: 0.693 * 0.93 + 0.05 is about 0.694.
    std::vector<vec2> rounded = hex;
    for (vec2& corner : rounded) {
        corner *= 0.93f;
    }
    return Over({}, face, Coverage(Polygon(p, rounded) - 0.05f, pixel));
}

Rgba Star(vec2 p, float pixel) {
    static const std::vector<vec2> corners = StarCorners({0.0f, -0.04f}, 5, 0.84f, 0.4f);
    const float d = Polygon(p, corners) - 0.07f;
    // Raised towards the middle, lit from the upper left.
    const float height = std::clamp(-d / 0.28f, 0.0f, 1.0f);
    const float light = 0.72f + 0.3f * height + 0.12f * (p.y - p.x) * 0.5f;
    Rgba face = Shade(Hex(0xFFC83D), light);
    face = Over(face, Rgba{1.0f, 1.0f, 1.0f, 1.0f},
                Coverage(Circle(p, {-0.16f, 0.22f}, 0.09f), pixel * 6.0f) * 0.7f);
    return Over({}, face, Coverage(d, pixel));
}

// Paints white, pupil and glint in that order. Nothing clips the pupil: it stays within the white
// only while the length of `look` is at most about 1.37, since 0.35 * 1.37 + 0.52 is about 1.
Rgba Eye(Rgba out, vec2 p, float pixel, vec2 at, float size, vec2 look) {
    out = Over(out, Rgba{1.0f, 1.0f, 1.0f, 1.0f}, Coverage(Circle(p, at, size), pixel));
    const vec2 pupil = at + look * size * 0.35f;
    out = Over(out, Hex(0x141628), Coverage(Circle(p, pupil, size * 0.52f), pixel));
    const vec2 glint = pupil + vec2(-0.3f, 0.32f) * size * 0.52f;
    return Over(out, Rgba{1.0f, 1.0f, 1.0f, 1.0f}, Coverage(Circle(p, glint, size * 0.17f), pixel));
}

Rgba Owl(vec2 p, float pixel) {
    const Rgba feathers = Hex(0x8A5A3B);
    float body = Ellipse(p, {0.0f, -0.08f}, {0.7f, 0.78f});
    for (float side : {-1.0f, 1.0f}) {
        // Mirroring with `side` reverses the corner order, so Polygon has to accept both windings.
        const std::vector<vec2> tuft{
            {side * 0.62f, 0.3f}, {side * 0.18f, 0.6f}, {side * 0.66f, 0.9f}};
        body = Union(body, Polygon(p, tuft) - 0.04f);
    }
    Rgba out = Over({}, Lit(feathers, p, {0.0f, 0.0f}, 0.95f), Coverage(body, pixel));
    const float belly = Intersect(Ellipse(p, {0.0f, -0.42f}, {0.44f, 0.42f}), body);
    out = Over(out, Lit(Hex(0xE3C29B), p, {0.0f, 0.0f}, 0.95f), Coverage(belly, pixel));
    for (float row : {-0.32f, -0.5f}) {
        for (float x : {-0.14f, 0.14f}) {
            const float y = row + (x > 0.0f ? 0.0f : -0.04f);
            // The arc's centre sits one radius above y, which puts the lowest point of the mark at
            // (x, y).
            const float mark = Arc(p, {x, y + 0.08f}, 0.08f, -glm::half_pi<float>(), 0.9f, 0.03f);
            out = Over(out, Hex(0xB38A62), Coverage(mark, pixel));
        }
    }
    for (float side : {-1.0f, 1.0f}) {
        const vec2 at(side * 0.28f, 0.18f);
        out = Over(out, Hex(0xF2B84B), Coverage(Circle(p, at, 0.27f), pixel));
        out = Eye(out, p, pixel, at, 0.2f, {0.25f, -0.1f});
    }
    static const std::vector<vec2> beak{{-0.09f, 0.04f}, {0.09f, 0.04f}, {0.0f, -0.16f}};
    // Comes last because it overlaps the inner edges of the eye rings.
    return Over(out, Hex(0xFF8A2A), Coverage(Polygon(p, beak) - 0.02f, pixel));
}

Rgba Fox(vec2 p, float pixel) {
    const Rgba fur = Hex(0xFF7A2F);
    std::vector<vec2> head{{-0.78f, 0.2f}, {-0.64f, 0.84f}, {-0.2f, 0.52f}, {0.2f, 0.52f},
                           {0.64f, 0.84f}, {0.78f, 0.2f},   {0.0f, -0.74f}};
    const float face = Union(Polygon(p, head) - 0.08f, Circle(p, {0.0f, 0.02f}, 0.56f));
    Rgba out = Over({}, Lit(fur, p, {0.0f, 0.05f}, 0.95f, 0.4f), Coverage(face, pixel));
    for (float side : {-1.0f, 1.0f}) {
        const std::vector<vec2> ear{
            {side * 0.6f, 0.42f}, {side * 0.59f, 0.73f}, {side * 0.32f, 0.52f}};
        out = Over(out, Hex(0x5A2A1F), Coverage(Polygon(p, ear) - 0.02f, pixel));
    }
    // White cheeks that meet at the muzzle.
    std::vector<vec2> cheeks{{-0.82f, 0.12f}, {-0.3f, -0.02f}, {0.0f, -0.2f},
                             {0.3f, -0.02f},  {0.82f, 0.12f},  {0.0f, -0.8f}};
    // The cheek polygon reaches past the chin, so the face outline has to trim it.
    const float white = Intersect(Polygon(p, cheeks) - 0.04f, face);
    out = Over(out, Lit(Hex(0xFFF4E8), p, {0.0f, 0.05f}, 0.95f, 0.4f), Coverage(white, pixel));
    for (float side : {-1.0f, 1.0f}) {
        const vec2 at(side * 0.27f, 0.12f);
        out = Over(out, Hex(0x23171A), Coverage(Ellipse(p, at, {0.075f, 0.1f}), pixel));
        out = Over(out, Rgba{1.0f, 1.0f, 1.0f, 1.0f},
                   Coverage(Circle(p, at + vec2(-0.02f, 0.035f), 0.025f), pixel));
    }
    return Over(out, Hex(0x23171A), Coverage(Ellipse(p, {0.0f, -0.58f}, {0.1f, 0.07f}), pixel));
}

Rgba Robot(vec2 p, float pixel) {
    const Rgba steel = Hex(0xA7B3D1);
    Rgba out{};
    // The stem and the side pieces are painted before the head, which hides their inner ends; the
    // stem starts at y 0.4, inside the plate.
    out = Over(out, Hex(0x7C88A8), Coverage(Capsule(p, {0.0f, 0.4f}, {0.0f, 0.74f}, 0.04f), pixel));
    out = Sphere(out, p, pixel, {0.0f, 0.8f}, 0.11f, Hex(0xFF4F9A));
    for (float side : {-1.0f, 1.0f}) {
        out = Over(out, Shade(steel, 0.75f),
                   Coverage(RoundBox(p, {side * 0.76f, -0.06f}, {0.09f, 0.2f}, 0.06f), pixel));
    }
    const float head = RoundBox(p, {0.0f, -0.06f}, {0.7f, 0.56f}, 0.2f);
    const Rgba plate = Shade(steel, 0.88f + 0.18f * (p.y + 0.06f) / 0.56f);
    out = Over(out, plate, Coverage(head, pixel));
    // A thin line from 0.013 to 0.037 inside the head's edge, kept only where y is above 0.2.
    out = Over(out, Rgba{1.0f, 1.0f, 1.0f, 1.0f},
               Coverage(Intersect(std::fabs(head + 0.025f) - 0.012f, -p.y + 0.2f), pixel) * 0.5f);
    out = Over(out, Hex(0x1B2350),
               Coverage(RoundBox(p, {0.0f, 0.06f}, {0.52f, 0.22f}, 0.14f), pixel));
    for (float side : {-1.0f, 1.0f}) {
        const vec2 at(side * 0.24f, 0.06f);
        out = Over(out, Hex(0x3FE0FF, 0.35f), Coverage(Circle(p, at, 0.14f), pixel * 4.0f));
        out = Over(out, Hex(0x9FF3FF), Coverage(Circle(p, at, 0.085f), pixel));
    }
    const float mouth = RoundBox(p, {0.0f, -0.36f}, {0.28f, 0.07f}, 0.05f);
    out = Over(out, Hex(0x3A4466), Coverage(mouth, pixel));
    for (float x : {-0.14f, 0.0f, 0.14f}) {
        out = Over(
            out, Shade(steel, 0.95f),
            Coverage(Intersect(RoundBox(p, {x, -0.36f}, {0.018f, 0.07f}, 0.0f), mouth), pixel));
    }
    return out;
}

}  // namespace

Sampler BallSkin(const std::string& skin) {
    // A new skin needs an entry here as well as its function. Names must match exactly, including
    // case.
    static const std::map<std::string, Rgba (*)(vec2, float)> kSkins{
        {"classic", Classic}, {"glass", Glass}, {"planet", Planet}, {"cube", Cube},
        {"star", Star},       {"owl", Owl},     {"fox", Fox},       {"robot", Robot}};
    if (auto it = kSkins.find(skin); it != kSkins.end()) {
        return it->second;
    }
    // Bitmap::Draw calls its sampler unchecked and an empty std::function throws
    // std::bad_function_call, so test the result before drawing with it.
    return {};
}

}  // namespace orbitune::sprites
