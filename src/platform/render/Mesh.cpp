/*
 * Uploads indexed geometry into GPU buffers and works out a bounding sphere on the way. The
 * constructor records the buffer bindings and vertex layout in a vertex array, so Draw needs to
 * bind that one object before drawing. The CPU data is not kept.
 */
#include "platform/render/Mesh.h"

#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cstddef>

namespace orbitune {

Mesh::Mesh(const MeshData& data) : _indexCount(static_cast<int>(data.indices.size())) {
    using Vertex = MeshData::Vertex;
    // The sphere is centred on the bounding box and reaches the farthest vertex, which is simple
    // but not always the tightest fit. Vertices at x = 0, 1 and 4 on a line give centre 2 and
    // radius 2. Without vertices both stay zero.
    if (!data.vertices.empty()) {
        glm::vec3 low = data.vertices.front().position;
        glm::vec3 high = low;
        for (const Vertex& vertex : data.vertices) {
            low = glm::min(low, vertex.position);
            high = glm::max(high, vertex.position);
        }
        _boundsCentre = (low + high) * 0.5f;
        for (const Vertex& vertex : data.vertices) {
            _boundsRadius = std::max(_boundsRadius, glm::distance(vertex.position, _boundsCentre));
        }
    }
    glGenVertexArrays(1, &_vertexArray);
    glBindVertexArray(_vertexArray);
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &_indexBuffer);
    // The vertex array remembers this binding, so it must still be bound here; unbinding the index
    // buffer before it would leave Draw without indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    // Each pointer call captures the buffer currently bound to GL_ARRAY_BUFFER, so the upload's
    // binding has to last until here.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glBindVertexArray(0);
}

Mesh::~Mesh() {
    glDeleteVertexArrays(1, &_vertexArray);
    glDeleteBuffers(1, &_vertexBuffer);
    glDeleteBuffers(1, &_indexBuffer);
}

// Leaves the vertex array bound. The null pointer means offset 0 in the index buffer, whose
// entries are 32-bit.
void Mesh::Draw() const {
    glBindVertexArray(_vertexArray);
    glDrawElements(GL_TRIANGLES, _indexCount, GL_UNSIGNED_INT, nullptr);
}

}  // namespace orbitune
