/*
 * Keeps named CPU meshes, each with a revision drawn from one counter shared by all names, so a
 * reader can compare revisions to notice a replacement.
 */
#include "platform/MeshRegistry.h"

namespace orbitune {

void MeshRegistry::Register(const std::string& name, MeshData data) {
    // The counter starts at 1, leaving 0 to mean no such mesh; registering a name again gives it a
    // higher number.
    _meshes.insert_or_assign(name, Entry{std::move(data), _nextRevision++});
}

bool MeshRegistry::Has(std::string_view name) const {
    return _meshes.find(name) != _meshes.end();
}

const MeshData* MeshRegistry::Find(std::string_view name) const {
    auto it = _meshes.find(name);
    return it == _meshes.end() ? nullptr : &it->second.data;
}

std::uint64_t MeshRegistry::Revision(std::string_view name) const {
    auto it = _meshes.find(name);
    return it == _meshes.end() ? 0 : it->second.revision;
}

std::vector<std::string> MeshRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : _meshes) {
        names.push_back(name);
    }
    return names;
}

}  // namespace orbitune
