#pragma once

#include "platform/MeshData.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// The meshes a scene's renderers may name (Renderer::mesh), as geometry on the CPU. The
// game registers its shapes when it assembles its scene and provides the registry as an
// engine service; the GL backend uploads each one on first use. Needs no GL context, so
// a headless scene can check that every renderer names a mesh that exists.
class MeshRegistry {
  public:
    // Adds or replaces a mesh (a replacement is uploaded again).
    void Register(const std::string& name, MeshData data);
    bool Has(std::string_view name) const;
    // Null when there is no mesh of that name.
    const MeshData* Find(std::string_view name) const;
    // Changes every time the mesh of that name is replaced (0: none).
    std::uint64_t Revision(std::string_view name) const;
    std::vector<std::string> Names() const;

  private:
    struct Entry {
        MeshData data;
        std::uint64_t revision = 0;
    };
    std::map<std::string, Entry, std::less<>> _meshes;
    std::uint64_t _nextRevision = 1;
};

}  // namespace orbitune
