#pragma once

#include "platform/MeshData.h"

#include <glm/vec3.hpp>

namespace orbitune {

// Geometry on the GPU: a vertex array with positions (attribute 0), normals (1) and
// texture coordinates (2), drawn as indexed triangles. Needs a current GL context for its
// whole life.
class Mesh {
  public:
    explicit Mesh(const MeshData& data);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    void Draw() const;
    int indexCount() const { return _indexCount; }
    // A sphere around every vertex, in the mesh's own space (for culling and sorting).
    const glm::vec3& boundsCentre() const { return _boundsCentre; }
    float boundsRadius() const { return _boundsRadius; }

  private:
    unsigned _vertexArray = 0;
    unsigned _vertexBuffer = 0;
    unsigned _indexBuffer = 0;
    int _indexCount = 0;
    glm::vec3 _boundsCentre{0.0f};
    float _boundsRadius = 0.0f;
};

}  // namespace orbitune
