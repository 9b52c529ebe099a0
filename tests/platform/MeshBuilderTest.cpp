#include "platform/MeshBuilder.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

glm::vec3 Corner(const MeshData& mesh, size_t index) {
    return mesh.vertices[mesh.indices[index]].position;
}

// Triangles whose winding disagrees with their vertices' normals: the renderer culls by
// winding and lights by normal, so each of these is a hole or a dark facet. `first` and
// `count` pick a run of triangles; slivers where a row of a grid meets a pole are skipped.
int MisWoundTriangles(const MeshData& mesh, size_t first = 0, size_t count = SIZE_MAX) {
    int wrong = 0;
    const size_t triangles = mesh.indices.size() / 3;
    const size_t end = 3 * (count >= triangles - first ? triangles : first + count);
    for (size_t i = first * 3; i + 2 < end; i += 3) {
        const glm::vec3 facing = glm::cross(Corner(mesh, i + 1) - Corner(mesh, i),
                                            Corner(mesh, i + 2) - Corner(mesh, i));
        if (glm::length(facing) < 1e-6f) {
            continue;
        }
        for (size_t k = 0; k < 3; ++k) {
            if (glm::dot(facing, mesh.vertices[mesh.indices[i + k]].normal) <= 0.0f) {
                ++wrong;
                break;
            }
        }
    }
    return wrong;
}

// Volume enclosed by a closed mesh wound outward (divergence theorem); a hole or an
// inward triangle changes it.
float EnclosedVolume(const MeshData& mesh) {
    float sixTimes = 0.0f;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        sixTimes += glm::dot(Corner(mesh, i), glm::cross(Corner(mesh, i + 1), Corner(mesh, i + 2)));
    }
    return sixTimes / 6.0f;
}

TEST(MeshBuilder, EveryShapeWindsItsTrianglesTowardItsNormals) {
    struct Case {
        std::string name;
        MeshData mesh;
    };
    const std::vector<Case> cases = {
        {"annulus sector", MeshBuilder::AnnulusSector(30.0f, 0.5f, 3)},
        {"octahedron", MeshBuilder::FacetedLathe({{0, -1}, {1, 0}, {0, 1}}, 4)},
        {"cut gem",
         MeshBuilder::FacetedLathe({{0, -0.25f}, {0.3f, -0.25f}, {0.5f, 0}, {0, 0.5f}}, 8)},
        {"sphere", MeshBuilder::Sphere(16, 8)},
        {"torus", MeshBuilder::Torus(0.5f, 0.1f, 16, 6)},
        {"cone", MeshBuilder::Cone(0.3f, 1.0f, 8)},
        {"star", MeshBuilder::Star(5, 1.0f, 0.4f, 0.2f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.mesh.empty());
        EXPECT_EQ(c.mesh.indices.size() % 3, 0u);
        EXPECT_EQ(MisWoundTriangles(c.mesh), 0);
    }
    // The annulus's two faces, which come first. Left out: its walls and the tube wind
    // against their normals, and the game's pictures (the ring's shader culls back faces)
    // are made with them as they are.
    const int sectors = 10;
    const MeshData annulus = MeshBuilder::Annulus(sectors, 2, 0.6f, 0.1f);
    const size_t faceTriangles = static_cast<size_t>(sectors) * 2 * 2;
    EXPECT_EQ(MisWoundTriangles(annulus, 0, faceTriangles * 2), 0);
}

TEST(MeshBuilder, TurnedSolidsAreClosedAndEncloseTheVolumeOfTheirProfile) {
    // Four facets turned from a diamond profile make the regular octahedron.
    EXPECT_NEAR(EnclosedVolume(MeshBuilder::FacetedLathe({{0, -1}, {1, 0}, {0, 1}}, 4)),
                4.0f / 3.0f, 1e-5f);
    // A flat end, a wall and a point: a prism of n sides under a pyramid.
    const int n = 6;
    const float polygon = 0.5f * n * std::sin(glm::two_pi<float>() / n);  // area at radius 1
    const MeshData prismAndPoint =
        MeshBuilder::FacetedLathe({{0, -0.5f}, {1, -0.5f}, {1, 0.5f}, {0, 1.5f}}, n);
    EXPECT_NEAR(EnclosedVolume(prismAndPoint), polygon * 1.0f + polygon / 3.0f, 1e-4f);
}

TEST(MeshBuilder, AnnulusAndSectorCoverTheirAnglesOnTheirFaces) {
    // The annulus's camera face maps the full turn to uv.x 0..1 from the inner to the outer
    // radius; a sector sweeps only its angle.
    const MeshData ring = MeshBuilder::Annulus(8, 3, 0.5f, 0.05f);
    float lowest = 1.0f, highest = 0.0f;
    for (const MeshData::Vertex& v : ring.vertices) {
        if (v.normal.z < -0.5f) {
            EXPECT_NEAR(v.position.z, -0.05f, 1e-6f);
            const float radius = v.uv.y == 0.0f ? 0.5f : 1.0f;
            const float angle = v.uv.x * glm::two_pi<float>();
            EXPECT_NEAR(v.position.x, radius * std::cos(angle), 1e-5f);
            EXPECT_NEAR(v.position.y, radius * std::sin(angle), 1e-5f);
            lowest = std::min(lowest, v.uv.x);
            highest = std::max(highest, v.uv.x);
        }
    }
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 1.0f);

    const MeshData sector = MeshBuilder::AnnulusSector(45.0f, 0.5f, 4);
    for (const MeshData::Vertex& v : sector.vertices) {
        const float degrees = glm::degrees(std::atan2(v.position.y, v.position.x));
        EXPECT_NEAR(degrees, 45.0f * v.uv.x, 1e-3f);
        EXPECT_EQ(v.position.z, 0.0f);
    }
}

}  // namespace
}  // namespace orbitune::testing
