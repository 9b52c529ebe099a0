/*
 * Builds triangle meshes in memory from a few size parameters, with no state kept between calls.
 * Each shape starts from an empty mesh, appends vertices and then indices that are offset by the
 * vertex count at that moment. Smooth shapes lay their vertices in rows that AddGrid joins into
 * quads, while faceted ones give each triangle its own three vertices so that normals are not
 * shared across edges. Transformed, FlatShaded and Inverted take a finished mesh and return a
 * changed one, so they can be chained. Segment and row counts of the grid shapes are divisors and
 * must be at least 1.
 */
#include "platform/MeshBuilder.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace orbitune::MeshBuilder {

namespace {

using Vertex = MeshData::Vertex;

constexpr float kTwoPi = glm::two_pi<float>();

// The corners must follow the outline of the quad, since it is split along a-c into (a, b, c) and
// (a, c, d). Listing them the other way round turns the face over.
void AddQuad(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// A strip of quads around z between two rows of `columns + 1` vertices.
void AddGrid(MeshData& mesh, std::uint32_t base, int columns, int rows, bool flip) {
    // One more vertex than columns: the last repeats the position of the first on a closed ring
    // but carries u = 1, so the texture does not run backwards over the final quad. With 4 columns
    // the stride is 5, and the quad at row 1, column 2 from base 0 has a = 7, b = 8, c = 13, d =
    // 12.
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            std::uint32_t a = base + static_cast<std::uint32_t>(row) * stride +
                              static_cast<std::uint32_t>(column);
            std::uint32_t b = a + 1;
            std::uint32_t c = a + stride + 1;
            std::uint32_t d = a + stride;
            if (flip) {
                // The same four corners walked the other way, which reverses both triangles.
                AddQuad(mesh, a, d, c, b);
            } else {
                AddQuad(mesh, a, b, c, d);
            }
        }
    }
}

// Flat face: ring of quads between two radii at depth z, facing `normalZ`.
void AddAnnulus(MeshData& mesh, int segments, float inner, float outer, float z, float normalZ,
                float uvOffset) {
    // Taken before any vertex is added, so the grid indexes this ring even when the mesh already
    // holds other parts.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int ring = 0; ring < 2; ++ring) {
        const float radius = ring == 0 ? inner : outer;
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float angle = u * kTwoPi;
            mesh.vertices.push_back({{radius * std::cos(angle), radius * std::sin(angle), z},
                                     {0.0f, 0.0f, normalZ},
                                     {u, uvOffset + static_cast<float>(ring)}});
        }
    }
    // (inner i, inner i+1, outer i+1) turns counter-clockwise about -z; flip for +z.
    AddGrid(mesh, base, segments, 1, normalZ > 0.0f);
}

// Wall between two depths at one radius, facing outward (+1) or inward (-1).
void AddWall(MeshData& mesh, int segments, float radius, float z0, float z1, float facing,
             float uvRow) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int row = 0; row < 2; ++row) {
        const float z = row == 0 ? z0 : z1;
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float angle = u * kTwoPi;
            const glm::vec3 radial(std::cos(angle), std::sin(angle), 0.0f);
            // Both rows get the same v, so the texture coordinate is constant across the depth of
            // the wall; the normal is the radial direction, turned inward when facing is -1.
            mesh.vertices.push_back(
                {radial * radius + glm::vec3(0.0f, 0.0f, z), radial * facing, {u, uvRow}});
        }
    }
    AddGrid(mesh, base, segments, 1, facing > 0.0f);
}

}  // namespace

// An open tube of radius 1 along z from 0 to 1. The normals point at the axis, for a viewer
// inside; u runs around and v equals z.
MeshData Tube(int segments, int rows) {
    MeshData mesh;
    for (int row = 0; row <= rows; ++row) {
        const float z = static_cast<float>(row) / static_cast<float>(rows);
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float angle = u * kTwoPi;
            const glm::vec3 radial(std::cos(angle), std::sin(angle), 0.0f);
            mesh.vertices.push_back({radial + glm::vec3(0.0f, 0.0f, z), -radial, {u, z}});
        }
    }
    AddGrid(mesh, 0, segments, rows, false);
    return mesh;
}

// A ring with thickness and outer radius 1, made of two flat faces and two walls. Each part adds
// its own vertices, so the rims keep hard edges instead of blended normals.
MeshData Annulus(int sectors, int subdivisions, float innerRadius, float halfDepth) {
    MeshData mesh;
    // A multiple of the sector count, so each sector border falls on a vertex. With 6 sectors of 4
    // subdivisions there are 24 segments, and sector 2 starts at vertex 8, where u = 8/24.
    const int segments = sectors * subdivisions;
    // The last argument keeps the parts apart in v: 0 to 1 on the -z face, 2 to 3 on the +z face,
    // 4 on the outer wall and 5 on the inner one.
    AddAnnulus(mesh, segments, innerRadius, 1.0f, -halfDepth, -1.0f, 0.0f);
    AddAnnulus(mesh, segments, innerRadius, 1.0f, halfDepth, 1.0f, 2.0f);
    AddWall(mesh, segments, 1.0f, -halfDepth, halfDepth, 1.0f, 4.0f);
    AddWall(mesh, segments, innerRadius, -halfDepth, halfDepth, -1.0f, 5.0f);
    return mesh;
}

// A flat slice of a ring at z = 0, starting on the +x axis and facing -z. The sweep must be
// positive, as a negative one reverses the triangles while the normals stay. Here u runs from 0 to
// 1 over the slice itself, not over a full turn.
MeshData AnnulusSector(float sweepDegrees, float innerRadius, int segments) {
    MeshData mesh;
    const float sweep = glm::radians(sweepDegrees);
    for (int i = 0; i <= segments; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        const float angle = u * sweep;
        // Inner and outer vertices alternate, so step i owns indices 2i and 2i + 1. The literal
        // 1.0f is what the v test below compares with, so the exact comparison holds.
        for (float radius : {innerRadius, 1.0f}) {
            mesh.vertices.push_back({{radius * std::cos(angle), radius * std::sin(angle), 0.0f},
                                     {0.0f, 0.0f, -1.0f},
                                     {u, radius == 1.0f ? 1.0f : 0.0f}});
        }
    }
    for (int i = 0; i < segments; ++i) {
        // For i = 1 this gives a = 2 and the triangles (2, 4, 5) and (2, 5, 3).
        const auto a = static_cast<std::uint32_t>(i * 2);
        // inner i, inner i+1, outer i+1 turns counter-clockwise about -z.
        mesh.indices.insert(mesh.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
    return mesh;
}

// A sphere of radius 0.5 with its poles on the y axis. Rows climb from -y to +y: with 4 latitudes
// they sit at -90, -45, 0, 45 and 90 degrees. A whole row shares one position at each pole, so one
// triangle of each quad there has no area.
MeshData Sphere(int longitudes, int latitudes) {
    MeshData mesh;
    for (int row = 0; row <= latitudes; ++row) {
        const float v = static_cast<float>(row) / static_cast<float>(latitudes);
        const float polar = (v - 0.5f) * glm::pi<float>();
        for (int i = 0; i <= longitudes; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(longitudes);
            const float angle = u * kTwoPi;
            const glm::vec3 normal(std::cos(polar) * std::cos(angle), std::sin(polar),
                                   std::cos(polar) * std::sin(angle));
            mesh.vertices.push_back({normal * 0.5f, normal, {u, v}});
        }
    }
    // Longitude turns from +x towards +z here, so the unflipped order would face inward.
    AddGrid(mesh, 0, longitudes, latitudes, true);
    return mesh;
}

// A unit square centred on the origin in the xy plane, facing -z, with uv (0, 0) at its lower left
// corner.
MeshData Quad() {
    MeshData mesh;
    const glm::vec3 normal(0.0f, 0.0f, -1.0f);
    mesh.vertices = {{{-0.5f, -0.5f, 0.0f}, normal, {0.0f, 0.0f}},
                     {{0.5f, -0.5f, 0.0f}, normal, {1.0f, 0.0f}},
                     {{0.5f, 0.5f, 0.0f}, normal, {1.0f, 1.0f}},
                     {{-0.5f, 0.5f, 0.0f}, normal, {0.0f, 1.0f}}};
    // Counter-clockwise seen from -z.
    mesh.indices = {0, 3, 2, 0, 2, 1};
    return mesh;
}

// A unit cube with 24 vertices: each face has four of its own, because a corner needs a different
// normal on each of its three faces.
MeshData Cube() {
    MeshData mesh;
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Two axes spanning the face, chosen so (u x v) = n.
        const glm::vec3 helper = std::fabs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::vec3 u = glm::normalize(glm::cross(helper, n));
        const glm::vec3 v = glm::cross(n, u);
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2& c : corners) {
            // For n = +x, u is -z and v is +y, so corner (-1, -1) lands on (0.5, -0.5, 0.5) with
            // uv (0, 0).
            mesh.vertices.push_back({(n + u * c.x + v * c.y) * 0.5f, n, (c + 1.0f) * 0.5f});
        }
        AddQuad(mesh, base, base + 1, base + 2, base + 3);
    }
    return mesh;
}

// Turns a profile of (radius, z) points around the z axis into flat facets. The profile (0, 1),
// (1, 0), (0, -1) with 4 facets gives 8 triangles, an octahedron. Neighbouring profile points must
// differ, or a triangle without area would have no normal.
MeshData FacetedLathe(const std::vector<glm::vec2>& profile, int facets) {
    MeshData mesh;
    // Profile point `p` turned to facet edge i; on the axis it is one shared point.
    auto at = [&](const glm::vec2& p, int i) {
        // Exact zero marks a point on the axis; a tiny radius would count as a ring and produce
        // slivers.
        if (p.x == 0.0f) {
            return glm::vec3(0.0f, 0.0f, p.y);
        }
        const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(facets);
        return glm::vec3(p.x * std::cos(angle), p.x * std::sin(angle), p.y);
    };
    auto triangle = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        // The normal must point away from the origin; otherwise two corners are swapped, so
        // callers may pass them in either order. This needs a shape with the origin inside and its
        // faces looking away from it: a hollow whose wall faces the origin would be turned over.
        if (glm::dot(n, (a + b + c) / 3.0f) < 0.0f) {
            std::swap(b, c);
            n = -n;
        }
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back({a, n, {0.0f, 0.0f}});
        mesh.vertices.push_back({b, n, {1.0f, 0.0f}});
        mesh.vertices.push_back({c, n, {0.5f, 1.0f}});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
    };
    for (int i = 0; i < facets; ++i) {
        // Written as k + 1 < size because size() - 1 would wrap around for an empty profile.
        for (size_t k = 0; k + 1 < profile.size(); ++k) {
            const glm::vec2& from = profile[k];
            const glm::vec2& to = profile[k + 1];
            if (from.x == 0.0f && to.x == 0.0f) {
                continue;  // along the axis: no surface
            }
            if (from.x == 0.0f) {
                triangle(at(from, i), at(to, i), at(to, i + 1));
            } else if (to.x == 0.0f) {
                triangle(at(from, i), at(to, i), at(from, i + 1));
            } else {
                // The edges at the two radii are parallel chords, so the four corners lie in one
                // plane and both triangles get the same normal, up to rounding.
                triangle(at(from, i), at(to, i), at(to, i + 1));
                triangle(at(from, i), at(to, i + 1), at(from, i + 1));
            }
        }
    }
    return mesh;
}

// A ring around the z axis. Rows go around the tube and columns around the ring, and both repeat
// their first vertices at the end for the texture seam.
MeshData Torus(float majorRadius, float minorRadius, int segments, int sides) {
    MeshData mesh;
    for (int row = 0; row <= sides; ++row) {
        const float v = static_cast<float>(row) / static_cast<float>(sides);
        const float tube = v * kTwoPi;
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float angle = u * kTwoPi;
            const glm::vec3 radial(std::cos(angle), std::sin(angle), 0.0f);
            // At tube angle 0 this points away from the axis, giving radius major + minor; half a
            // turn later it points at the axis, giving major - minor.
            const glm::vec3 normal = radial * std::cos(tube) + glm::vec3(0, 0, std::sin(tube));
            mesh.vertices.push_back({radial * majorRadius + normal * minorRadius, normal, {u, v}});
        }
    }
    AddGrid(mesh, 0, segments, sides, false);
    return mesh;
}

namespace {

// The order of the corners decides which way the face looks: the normal is taken from it and never
// corrected, unlike in FacetedLathe. The three points must not lie on one line.
void AddTriangle(MeshData& mesh, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({a, n, {0.0f, 0.0f}});
    mesh.vertices.push_back({b, n, {1.0f, 0.0f}});
    mesh.vertices.push_back({c, n, {0.5f, 1.0f}});
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

glm::vec2 SphereUv(const glm::vec3& direction) {
    const float longitude = std::atan2(direction.z, direction.x);
    // Rounding can leave a normalised y just above 1, where asin would return NaN.
    const float latitude = std::asin(glm::clamp(direction.y, -1.0f, 1.0f));
    // Direction +x maps to (0.5, 0.5) and +z to (0.75, 0.5). Sphere puts +x at u = 0 instead, so a
    // texture sits half a turn differently on the two.
    return {longitude / kTwoPi + 0.5f, latitude / glm::pi<float>() + 0.5f};
}

}  // namespace

// Starts from the 12 corners and 20 faces of an icosahedron and splits each triangle into four per
// level, giving 20, 80, 320 faces and 12, 42, 162 vertices. Triangles stay close to equal in size,
// without the crowding at the poles that Sphere has.
MeshData Icosphere(int subdivisions) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<glm::vec3> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                     {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                     {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::uint32_t> faces = {0, 11, 5, 0, 5,  1,  0,  1,  7,  0,  7, 10, 0, 10, 11,
                                        1, 5,  9, 5, 11, 4,  11, 10, 2,  10, 7, 6,  7, 1,  8,
                                        3, 9,  4, 3, 4,  2,  3,  2,  6,  3,  6, 8,  3, 8,  9,
                                        4, 9,  5, 2, 4,  11, 6,  2,  10, 8,  6, 7,  9, 8,  1};
    for (glm::vec3& p : points) {
        p = glm::normalize(p);
    }
    for (int level = 0; level < subdivisions; ++level) {
        // Remembers the midpoint made for each edge of this level, so the two triangles sharing an
        // edge use one vertex.
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
        auto middle = [&](std::uint32_t a, std::uint32_t b) {
            // Neighbouring faces walk a shared edge in opposite directions; sorting the pair gives
            // both the same key.
            const auto key = std::minmax(a, b);
            if (auto it = middles.find(key); it != middles.end()) {
                return it->second;
            }
            // Normalising pushes the midpoint out onto the unit sphere; without it the splits
            // would stay on the flat faces. The sum is finished before the vector grows.
            points.push_back(glm::normalize(points[a] + points[b]));
            const auto index = static_cast<std::uint32_t>(points.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<std::uint32_t> finer;
        for (size_t i = 0; i < faces.size(); i += 3) {
            const std::uint32_t a = faces[i], b = faces[i + 1], c = faces[i + 2];
            const std::uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the middle one, each turning the same way as the parent,
            // so the faces still look outward.
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        faces = std::move(finer);
    }
    MeshData mesh;
    for (const glm::vec3& p : points) {
        // On a unit sphere the position is also the normal; only the position is halved, to radius
        // 0.5.
        mesh.vertices.push_back({p * 0.5f, p, SphereUv(p)});
    }
    mesh.indices = std::move(faces);
    return mesh;
}

MeshData RoundedBox(float halfExtent, float cornerRadius, int steps) {
    // Each face of a cube is a grid; every grid point is pulled onto the rounded surface:
    // the nearest point of the inner box plus the corner radius along the way out.
    MeshData mesh;
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    // The finished box reaches this far from the centre on each axis, so the corner radius adds to
    // halfExtent.
    const float outer = halfExtent + cornerRadius;
    for (const glm::vec3& n : normals) {
        const glm::vec3 helper = std::fabs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::vec3 u = glm::normalize(glm::cross(helper, n));
        const glm::vec3 v = glm::cross(n, u);
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int row = 0; row <= steps; ++row) {
            for (int column = 0; column <= steps; ++column) {
                const glm::vec2 f(static_cast<float>(column) / static_cast<float>(steps),
                                  static_cast<float>(row) / static_cast<float>(steps));
                const glm::vec3 onCube =
                    (n + u * (f.x * 2.0f - 1.0f) + v * (f.y * 2.0f - 1.0f)) * outer;
                // With halfExtent 0.4 and radius 0.1, the cube corner (0.5, 0.5, 0.5) clamps to
                // 0.4 on each axis, its normal is about 0.577 on each, and the vertex lands near
                // 0.458.
                const glm::vec3 inner = glm::clamp(onCube, -halfExtent, halfExtent);
                const glm::vec3 out = onCube - inner;
                // With a corner radius of 0 nothing sticks out of the inner box, so the face
                // normal is used instead of normalising a zero vector.
                const glm::vec3 normal = glm::length(out) > 0.0f ? glm::normalize(out) : n;
                mesh.vertices.push_back({inner + normal * cornerRadius, normal, f});
            }
        }
        AddGrid(mesh, base, steps, steps, false);
    }
    return mesh;
}

// The base lies at z = 0 and the tip at z = height, which must not be 0. Each segment adds one
// smooth side triangle and one flat base triangle facing -z.
MeshData Cone(float radius, float height, int segments) {
    MeshData mesh;
    // The z part of the side normal, at right angles to the slant: radius 1 and height 2 give (1,
    // 0, 0.5), whose dot product with the slant (-1, 0, 2) is 0.
    const float slope = radius / height;
    for (int i = 0; i < segments; ++i) {
        const float a0 = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = kTwoPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const glm::vec3 p0(radius * std::cos(a0), radius * std::sin(a0), 0.0f);
        const glm::vec3 p1(radius * std::cos(a1), radius * std::sin(a1), 0.0f);
        const glm::vec3 apex(0.0f, 0.0f, height);
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        auto side = [&](float a) {
            return glm::normalize(glm::vec3(std::cos(a), std::sin(a), slope));
        };
        mesh.vertices.push_back({p0, side(a0), {0.0f, 0.0f}});
        mesh.vertices.push_back({p1, side(a1), {1.0f, 0.0f}});
        // The tip has no single normal, so each segment gets its own tip vertex with the normal of
        // its middle angle.
        mesh.vertices.push_back({apex, side((a0 + a1) * 0.5f), {0.5f, 1.0f}});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
        AddTriangle(mesh, glm::vec3(0.0f), p1, p0);
    }
    return mesh;
}

// The outline lies at z = 0 and only the two centre points are moved out along z, so the star
// thins to a sharp rim and needs no side walls.
MeshData Star(int points, float outerRadius, float innerRadius, float halfDepth) {
    MeshData mesh;
    const glm::vec3 front(0.0f, 0.0f, -halfDepth);
    const glm::vec3 back(0.0f, 0.0f, halfDepth);
    const int corners = points * 2;
    auto corner = [&](int i) {
        // The quarter turn puts the first tip on +y. With 5 points there are 10 corners 36 degrees
        // apart: corner 0 is a tip at 90 degrees, corner 1 a notch at 126.
        const float angle =
            kTwoPi * static_cast<float>(i) / static_cast<float>(corners) + glm::half_pi<float>();
        const float radius = i % 2 == 0 ? outerRadius : innerRadius;
        return glm::vec3(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
    };
    for (int i = 0; i < corners; ++i) {
        const glm::vec3 a = corner(i);
        const glm::vec3 b = corner((i + 1) % corners);
        // The corners are swapped between the two calls, so one face looks towards -z and the
        // other towards +z.
        AddTriangle(mesh, front, b, a);
        AddTriangle(mesh, back, a, b);
    }
    return mesh;
}

MeshData Transformed(MeshData mesh, const glm::mat4& transform) {
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling.
    // Scaling x by 2 turns normal (1, 1, 0) towards (0.5, 1, 0) and the slope (1, -1, 0) into (2,
    // -1, 0), still perpendicular. The matrix must be invertible, so no axis may be scaled to 0.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (MeshData::Vertex& v : mesh.vertices) {
        // The resulting w is dropped without a divide, so the transform may move, turn, scale or
        // shear but not project.
        v.position = glm::vec3(transform * glm::vec4(v.position, 1.0f));
        v.normal = glm::normalize(normalMatrix * v.normal);
    }
    // A mirroring transform reverses the turn of each triangle; swapping two corners restores it
    // to match the normals.
    if (mirrored) {
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
        }
    }
    return mesh;
}

// Gives each index its own vertex, so a cube with 36 indices comes back with 36 vertices. The old
// normals are ignored: the new ones follow from the corner order, which is kept, as are the
// texture coordinates.
MeshData FlatShaded(const MeshData& mesh) {
    MeshData flat;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const MeshData::Vertex& a = mesh.vertices[mesh.indices[i]];
        const MeshData::Vertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshData::Vertex& c = mesh.vertices[mesh.indices[i + 2]];
        const glm::vec3 n =
            glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
        const auto base = static_cast<std::uint32_t>(flat.vertices.size());
        flat.vertices.push_back({a.position, n, a.uv});
        flat.vertices.push_back({b.position, n, b.uv});
        flat.vertices.push_back({c.position, n, c.uv});
        flat.indices.insert(flat.indices.end(), {base, base + 1, base + 2});
    }
    return flat;
}

// Turns a surface inside out. Normals and corner order must change together, or lighting and face
// culling would disagree about which side is the front.
MeshData Inverted(MeshData mesh) {
    for (MeshData::Vertex& v : mesh.vertices) {
        v.normal = -v.normal;
    }
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
    return mesh;
}

}  // namespace orbitune::MeshBuilder
