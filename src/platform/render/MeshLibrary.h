#pragma once

#include "platform/MeshRegistry.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace orbitune {

// The GPU copies of a MeshRegistry's meshes, uploaded on first use (and again when the
// registry replaces one). Needs a current GL context from the first Find on.
class MeshLibrary {
  public:
    // The mesh of that name, or null (logged once per name) when the registry has none.
    const Mesh* Find(const MeshRegistry* registry, std::string_view name);

  private:
    struct Uploaded {
        std::unique_ptr<Mesh> mesh;
        std::uint64_t revision = 0;
    };
    std::map<std::string, Uploaded, std::less<>> _uploaded;
    std::set<std::string, std::less<>> _reportedMissing;
};

}  // namespace orbitune
