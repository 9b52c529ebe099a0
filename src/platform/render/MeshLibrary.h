#pragma once

#include "platform/render/Mesh.h"
#include "platform/render/MeshData.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace orbitune {

// Meshes by the names Renderer components use (Renderer::mesh). The built-in shapes are
// "pipe", "ring", "sphere", "quad", "cube", "diamond" and "torus" (MeshBuilder describes
// each); a scene may register more. Uploaded to the GPU on first use, so a current GL
// context is needed from the first Find on.
class MeshLibrary {
  public:
    MeshLibrary();

    // Adds or replaces a mesh.
    void Register(const std::string& name, MeshData data);
    bool Has(std::string_view name) const;

    // The mesh of that name, or null (logged once per name) when there is none.
    const Mesh* Find(std::string_view name);

  private:
    std::map<std::string, MeshData, std::less<>> _data;
    std::map<std::string, std::unique_ptr<Mesh>, std::less<>> _uploaded;
    std::set<std::string, std::less<>> _reportedMissing;
};

}  // namespace orbitune
