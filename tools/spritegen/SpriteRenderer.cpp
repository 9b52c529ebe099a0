/*
 * Turns one sprite description into a bitmap. A flat shape becomes a function from a point to a
 * signed distance, and RenderSprite turns that distance into alpha pixel by pixel through
 * Coverage. A "ball" takes a separate path, where a sampler supplies the colours itself. Points
 * are measured so that the sprite is 2 units high and centred on the origin. Failure travels back
 * as an empty function or optional, with the reason in the error string.
 */
#include "SpriteRenderer.h"

#include "BallSkins.h"
#include "Glyphs.h"
#include "Sdf.h"

#include <functional>

namespace orbitune::sprites {

namespace {

using Distance = std::function<float(vec2)>;

// A key that is missing or holds something other than a number gives the fallback, so a quoted
// "0.1" counts as absent.
float Number(const nlohmann::json& description, const char* key, float fallback) {
    const auto it = description.find(key);
    return it != description.end() && it->is_number() ? it->get<float>() : fallback;
}

// Keeps the band `width` thick just inside the shape's edge.
Distance Outlined(Distance shape, float width) {
    return [shape = std::move(shape), width](vec2 p) {
        const float d = shape(p);
        // With a width of 0.1, a point at -0.04 gives max(-0.04, -0.06) = -0.04 and stays, while
        // one at -0.3 gives max(-0.3, 0.2) = 0.2 and is cut out.
        return Intersect(d, -(d + width));
    };
}

// Outlines are given as a fraction of the sprite's height, which is 2 units.
Distance WithOutline(Distance shape, const nlohmann::json& description) {
    const float outline = Number(description, "outline", 0.0f);
    // Zero or a negative outline leaves the shape filled.
    return outline > 0.0f ? Outlined(std::move(shape), outline * 2.0f) : shape;
}

Distance RoundedRect(const SpriteJob& job) {
    // Half the height is 1 unit, so half the width equals the aspect ratio: 256x128 pixels gives
    // 2.
    const float halfWidth = static_cast<float>(job.width) / static_cast<float>(job.height);
    // A corner of 24 on an element 96 units high gives 24 / 96 * 2 = 0.5, the same as a fraction
    // of 0.25. Exactly 1 is read as canvas units. RoundBox caps the radius at the smaller half
    // extent, so a large value gives a pill.
    const float corner = Number(job.description, "cornerRadius", 0.0f);
    // Below 1 a fraction of the height; otherwise canvas units at the height it is shown.
    const float radius = corner < 1.0f ? corner * 2.0f : corner / job.canvasHeight * 2.0f;
    return WithOutline(
        [halfWidth, radius](vec2 p) {
            return RoundBox(p, {0.0f, 0.0f}, {halfWidth, 1.0f}, radius);
        },
        job.description);
}

Distance StarShape(const SpriteJob& job) {
    // Fractions are cut off and fewer than three tips become three, so StarCorners gets a real
    // polygon.
    const int points = std::max(3, static_cast<int>(Number(job.description, "points", 5.0f)));
    const float rounding = 0.07f;
    // Subtracting the rounding from the distance swells the star by 0.07, so the corners are
    // pulled in to 0.91 and the rounded tips end 0.98 from the centre.
    const float outer = 0.98f - rounding;
    // Copies of the returned function share this one list of corners.
    auto corners = std::make_shared<std::vector<vec2>>(
        StarCorners({0.0f, -0.05f}, points, outer, outer * 0.45f));
    return WithOutline([corners, rounding](vec2 p) { return Polygon(p, *corners) - rounding; },
                       job.description);
}

Distance Ring(const SpriteJob& job) {
    // The default 0.1 of the height becomes 0.2 units, which keeps the band between radii 0.8 and
    // 1.
    const float thickness = Number(job.description, "thickness", 0.1f) * 2.0f;
    return [thickness](vec2 p) {
        const float outer = Circle(p, {0.0f, 0.0f}, 1.0f);
        return Intersect(outer, -(outer + thickness));
    };
}

Distance FlatShape(const SpriteJob& job, std::string& error) {
    const std::string shape = job.description.value("shape", std::string());
    if (shape == "roundedRect") {
        return RoundedRect(job);
    }
    if (shape == "circle") {
        return [](vec2 p) { return Circle(p, {0.0f, 0.0f}, 1.0f); };
    }
    if (shape == "ring") {
        return Ring(job);
    }
    if (shape == "star") {
        return StarShape(job);
    }
    if (shape == "icon") {
        const std::string glyph = job.description.value("glyph", std::string());
        const float halfWidth = static_cast<float>(job.width) / static_cast<float>(job.height);
        if (GlyphShape g = Glyph(glyph, halfWidth)) {
            return g;
        }
        error = "unknown glyph \"" + glyph + "\"";
        return {};
    }
    error = "unknown shape \"" + shape + "\"";
    return {};
}

}  // namespace

std::optional<Bitmap> RenderSprite(const SpriteJob& job, std::string& error) {
    Bitmap bitmap(job.width, job.height);
    // Balls are handled before FlatShape, which would report the shape as unknown.
    if (job.description.value("shape", std::string()) == "ball") {
        const std::string skin = job.description.value("skin", std::string());
        Sampler sampler = BallSkin(skin);
        if (!sampler) {
            error = "unknown ball skin \"" + skin + "\"";
            return std::nullopt;
        }
        bitmap.Draw(sampler);
        bitmap.BleedColour(4);
        return bitmap;
    }
    Distance shape = FlatShape(job, error);
    if (!shape) {
        return std::nullopt;
    }
    // White with the shape in alpha: the interface tints it with the element's colour.
    bitmap.Draw([&shape](vec2 p, float pixel) { return White(Coverage(shape(p), pixel)); });
    return bitmap;
}

}  // namespace orbitune::sprites
