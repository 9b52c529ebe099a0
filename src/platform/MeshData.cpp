/*
 * Joins triangle meshes by concatenating their vertices and shifting the appended indices to
 * match.
 */
#include "platform/MeshData.h"

namespace orbitune {

void MeshData::Append(const MeshData& other) {
    // Taken before the insert: with 4 vertices already here, appended index 0 becomes 4.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    indices.reserve(indices.size() + other.indices.size());
    for (std::uint32_t index : other.indices) {
        indices.push_back(base + index);
    }
}

}  // namespace orbitune
