/*
 * Generates simple shapes as plain vertex and index lists, without touching the GPU. The round
 * shapes lay vertices out row by row and let AddGrid join neighbouring rows into quads; the ring
 * is put together from flat faces and walls, while the quad, cube and diamond place their corners
 * directly. Helpers append to the mesh they are given, so they note the vertex count first and
 * offset their indices by it. Segment, ring and latitude counts must be at least 1, because
 * texture coordinates are divided by them.
 */
#include "platform/render/MeshBuilder.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <cmath>

namespace orbitune::MeshBuilder {

namespace {

using Vertex = MeshData::Vertex;

constexpr float kTwoPi = glm::two_pi<float>();

// Splits the quad along its a-c diagonal. The corners must go round the outline in order, and
// their direction sets the winding of both triangles.
void AddQuad(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// A strip of quads around z between two rows of `columns + 1` vertices.
void AddGrid(MeshData& mesh, std::uint32_t base, int columns, int rows, bool flip) {
    // Each row holds one vertex more than it has quads. With 4 columns the stride is 5, so the
    // quad in row 0, column 3 uses a = 3, b = 4, c = 9 and d = 8, counted from base. The vertices
    // must already be laid out row by row.
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            std::uint32_t a = base + static_cast<std::uint32_t>(row) * stride +
                              static_cast<std::uint32_t>(column);
            std::uint32_t b = a + 1;
            std::uint32_t c = a + stride + 1;
            std::uint32_t d = a + stride;
            if (flip) {
                // Starting at a and going the other way round reverses the winding without
                // changing the surface.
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
    // Taken before anything is added, so the indices point at this face and not at parts already
    // in the mesh.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int ring = 0; ring < 2; ++ring) {
        const float radius = ring == 0 ? inner : outer;
        // Runs to `segments` inclusive: the last vertex repeats the first one's position with u =
        // 1 instead of 0. Sharing one vertex would squeeze the whole texture backwards into the
        // last quad.
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float angle = u * kTwoPi;
            // v is uvOffset on the inner edge and uvOffset + 1 on the outer one.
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
            // v is the same at both depths, so it marks which wall this is and does not vary
            // across it.
            mesh.vertices.push_back(
                {radial * radius + glm::vec3(0.0f, 0.0f, z), radial * facing, {u, uvRow}});
        }
    }
    AddGrid(mesh, base, segments, 1, facing > 0.0f);
}

}  // namespace

// An open tube of radius 1 from z = 0 to z = 1 with normals toward the axis, for viewing from
// inside. Since the length is 1, z serves as v too.
MeshData Pipe(int segments, int rings) {
    MeshData mesh;
    for (int row = 0; row <= rings; ++row) {
        const float z = static_cast<float>(row) / static_cast<float>(rings);
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float angle = u * kTwoPi;
            const glm::vec3 radial(std::cos(angle), std::sin(angle), 0.0f);
            mesh.vertices.push_back({radial + glm::vec3(0.0f, 0.0f, z), -radial, {u, z}});
        }
    }
    AddGrid(mesh, 0, segments, rings, false);
    return mesh;
}

// A flat ring with outer radius 1, centred on z = 0. Edges line up with slot boundaries because
// the segment count is a multiple of the slots: 8 slots of 4 subdivisions make 32 segments, and
// slot 3 starts at vertex 12 of a row.
MeshData Ring(int slots, int subdivisions, float innerRadius, float halfDepth) {
    MeshData mesh;
    const int segments = slots * subdivisions;
    // The v ranges keep the surfaces apart: 0 to 1 on the -z face, 2 to 3 on the +z face, 4 on the
    // outer wall and 5 on the inner one. Code that reads v to tell them apart depends on these
    // offsets.
    AddAnnulus(mesh, segments, innerRadius, 1.0f, -halfDepth, -1.0f, 0.0f);
    AddAnnulus(mesh, segments, innerRadius, 1.0f, halfDepth, 1.0f, 2.0f);
    AddWall(mesh, segments, 1.0f, -halfDepth, halfDepth, 1.0f, 4.0f);
    AddWall(mesh, segments, innerRadius, -halfDepth, halfDepth, -1.0f, 5.0f);
    return mesh;
}

// A sphere of diameter 1 with its poles on the y axis. Each pole is a full row of vertices at one
// point, so the quads there have one triangle without area.
MeshData Sphere(int longitudes, int latitudes) {
    MeshData mesh;
    for (int row = 0; row <= latitudes; ++row) {
        const float v = static_cast<float>(row) / static_cast<float>(latitudes);
        // Latitude runs from -90 to 90 degrees: with 4 latitudes, rows 0, 1 and 2 lie at -90, -45
        // and 0.
        const float polar = (v - 0.5f) * glm::pi<float>();
        for (int i = 0; i <= longitudes; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(longitudes);
            const float angle = u * kTwoPi;
            const glm::vec3 normal(std::cos(polar) * std::cos(angle), std::sin(polar),
                                   std::cos(polar) * std::sin(angle));
            mesh.vertices.push_back({normal * 0.5f, normal, {u, v}});
        }
    }
    // Here rows climb in y and columns turn from x toward z, so the flipped order is the one that
    // winds counter-clockwise seen from outside.
    AddGrid(mesh, 0, longitudes, latitudes, true);
    return mesh;
}

// A unit square in the z = 0 plane, facing -z, with v growing upward along y.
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

MeshData Cube() {
    MeshData mesh;
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Two axes spanning the face, chosen so (u x v) = n.
        const glm::vec3 helper = std::fabs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        // The helper must not be parallel to n, or the cross product would be zero and normalising
        // it would fail; that is why the y faces use the z axis.
        const glm::vec3 u = glm::normalize(glm::cross(helper, n));
        const glm::vec3 v = glm::cross(n, u);
        // Faces get four vertices of their own, as a shared corner could not hold three different
        // normals.
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2& c : corners) {
            // Corner values of -1 and 1 are halved into a cube of side 1, and (c + 1) / 2 maps the
            // same values to 0 and 1 for the texture.
            mesh.vertices.push_back({(n + u * c.x + v * c.y) * 0.5f, n, (c + 1.0f) * 0.5f});
        }
        AddQuad(mesh, base, base + 1, base + 2, base + 3);
    }
    return mesh;
}

MeshData Diamond(int facets) {
    // Table (flat top) toward -z, girdle in the middle, pavilion to a point at +z.
    MeshData mesh;
    // The origin has to stay between the table and the tip, because the facet test below measures
    // outward from it.
    const float tableZ = -0.25f;
    const float girdleZ = -0.1f;
    const float tipZ = 0.5f;
    const float tableRadius = 0.28f;
    const float girdleRadius = 0.5f;
    auto at = [&](float radius, float z, int i) {
        const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(facets);
        return glm::vec3(radius * std::cos(angle), radius * std::sin(angle), z);
    };
    auto triangle = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        // The normal comes from the triangle's own edges, so an edge of zero length, or fewer than
        // 3 facets, would spoil it.
        glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        // Keep every facet facing away from the centre.
        if (glm::dot(n, (a + b + c) / 3.0f) < 0.0f) {
            // Swapping two corners reverses the winding to agree with the negated normal. The
            // table triangles take this path: they come in facing +z while their centre lies at z
            // = -0.25.
            std::swap(b, c);
            n = -n;
        }
        // Triangles share no vertices, which keeps the shading flat across each facet.
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back({a, n, {0.0f, 0.0f}});
        mesh.vertices.push_back({b, n, {1.0f, 0.0f}});
        mesh.vertices.push_back({c, n, {0.5f, 1.0f}});
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
    };
    const glm::vec3 tableCentre(0.0f, 0.0f, tableZ);
    const glm::vec3 tip(0.0f, 0.0f, tipZ);
    for (int i = 0; i < facets; ++i) {
        const glm::vec3 t0 = at(tableRadius, tableZ, i);
        const glm::vec3 t1 = at(tableRadius, tableZ, i + 1);
        const glm::vec3 g0 = at(girdleRadius, girdleZ, i);
        const glm::vec3 g1 = at(girdleRadius, girdleZ, i + 1);
        // Each step round the stone adds four triangles: one of the table, two for the sloping
        // band down to the girdle and one running to the tip.
        triangle(tableCentre, t0, t1);
        triangle(t0, g0, g1);
        triangle(t0, g1, t1);
        triangle(g0, tip, g1);
    }
    return mesh;
}

// A ring-shaped tube around the z axis; majorRadius reaches the middle of the tube and minorRadius
// is the tube's own. Both directions repeat their first vertices at the end, so the texture closes
// cleanly each way.
MeshData Torus(float majorRadius, float minorRadius, int segments, int sides) {
    MeshData mesh;
    for (int row = 0; row <= sides; ++row) {
        const float v = static_cast<float>(row) / static_cast<float>(sides);
        const float tube = v * kTwoPi;
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float angle = u * kTwoPi;
            const glm::vec3 radial(std::cos(angle), std::sin(angle), 0.0f);
            // Tube angle 0 points away from the axis, a quarter turn points to +z and half a turn
            // points into the hole. The result has length 1, so it also serves as the offset from
            // the tube's middle.
            const glm::vec3 normal = radial * std::cos(tube) + glm::vec3(0, 0, std::sin(tube));
            mesh.vertices.push_back({radial * majorRadius + normal * minorRadius, normal, {u, v}});
        }
    }
    AddGrid(mesh, 0, segments, sides, false);
    return mesh;
}

}  // namespace orbitune::MeshBuilder
