#pragma once

// Signed distances of flat shapes: negative inside, in the units of the point given.

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orbitune::sprites {

using glm::vec2;

inline float Circle(vec2 p, vec2 centre, float radius) {
    return glm::length(p - centre) - radius;
}

// A box of half extent `half` with corners rounded by `radius`.
inline float RoundBox(vec2 p, vec2 centre, vec2 half, float radius) {
    radius = std::min({radius, half.x, half.y});
    const vec2 q = glm::abs(p - centre) - half + vec2(radius);
    return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A stroke from a to b with round caps.
inline float Capsule(vec2 p, vec2 a, vec2 b, float radius) {
    const vec2 pa = p - a;
    const vec2 ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

// Any simple polygon, by the even-odd crossings of its edges.
inline float Polygon(vec2 p, const std::vector<vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const vec2 e = v[j] - v[i];
        const vec2 w = p - v[i];
        const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            s = -s;
        }
    }
    return s * std::sqrt(d);
}

// An ellipse, to first order (exact on the axes, close enough near the edge for strokes).
inline float Ellipse(vec2 p, vec2 centre, vec2 radii) {
    const vec2 q = p - centre;
    const float k0 = glm::length(q / radii);
    const float k1 = glm::length(q / (radii * radii));
    return k1 > 0.0f ? k0 * (k0 - 1.0f) / k1 : -std::min(radii.x, radii.y);
}

// A band of the circle of `radius` around `centre`, `half` each side of the angle `mid`
// (radians, 0 = +x), `width` thick, round ends.
inline float Arc(vec2 p, vec2 centre, float radius, float mid, float half, float width) {
    const vec2 q = p - centre;
    float delta = std::atan2(q.y, q.x) - mid;
    delta = std::remainder(delta, 2.0f * glm::pi<float>());
    if (std::fabs(delta) <= half) {
        return std::fabs(glm::length(q) - radius) - width * 0.5f;
    }
    const float end = mid + (delta > 0.0f ? half : -half);
    return Circle(q, radius * vec2(std::cos(end), std::sin(end)), width * 0.5f);
}

// The corners of a star of `points` tips, the first tip straight up.
inline std::vector<vec2> StarCorners(vec2 centre, int points, float outer, float inner) {
    std::vector<vec2> corners;
    for (int i = 0; i < points * 2; ++i) {
        const float angle = glm::half_pi<float>() +
                            glm::pi<float>() * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        corners.push_back(centre + r * vec2(std::cos(angle), std::sin(angle)));
    }
    return corners;
}

inline vec2 Rotate(vec2 p, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

inline float Union(float a, float b) {
    return std::min(a, b);
}
inline float Subtract(float a, float cut) {
    return std::max(a, -cut);
}
inline float Intersect(float a, float b) {
    return std::max(a, b);
}

}  // namespace orbitune::sprites
