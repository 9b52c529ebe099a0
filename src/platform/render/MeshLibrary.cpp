/*
 * Looks meshes up by name and uploads them when the cached revision differs from the registry's.
 */
#include "platform/render/MeshLibrary.h"

#include "platform/Log.h"

namespace orbitune {

const Mesh* MeshLibrary::Find(const MeshRegistry* registry, std::string_view name) {
    const MeshData* data = registry ? registry->Find(name) : nullptr;
    if (!data || data->empty()) {
        // insert reports whether the name is new, which limits the log to one line per name. Empty
        // meshes count as missing.
        if (_reportedMissing.insert(std::string(name)).second) {
            Log::Error("No mesh named \"" + std::string(name) + "\"; its renderers draw nothing");
        }
        return nullptr;
    }
    const std::uint64_t revision = registry->Revision(name);
    auto it = _uploaded.find(name);
    if (it != _uploaded.end() && it->second.revision == revision) {
        return it->second.mesh.get();
    }
    auto mesh = std::make_unique<Mesh>(*data);
    const Mesh* raw = mesh.get();
    // Replacing an entry destroys the old Mesh, so pointers from earlier Find calls for this name
    // stop being valid.
    _uploaded.insert_or_assign(std::string(name), Uploaded{std::move(mesh), revision});
    return raw;
}

}  // namespace orbitune
