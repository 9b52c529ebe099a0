#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace orbitune {

// Geometry as data: triangles over vertices with a position, a normal and texture
// coordinates. Built on the CPU (MeshBuilder), uploaded by Mesh.
struct MeshData {
    struct Vertex {
        glm::vec3 position;
        glm::vec3 normal;
        glm::vec2 uv;
    };

    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    bool empty() const { return indices.empty(); }
    // Appends another mesh's triangles.
    void Append(const MeshData& other);
};

}  // namespace orbitune
