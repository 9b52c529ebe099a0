#include "platform/render/MeshLibrary.h"

#include "platform/Log.h"
#include "platform/render/MeshBuilder.h"

namespace orbitune {

MeshLibrary::MeshLibrary() {
    Register("pipe", MeshBuilder::Pipe());
    Register("ring", MeshBuilder::Ring());
    Register("sphere", MeshBuilder::Sphere());
    Register("quad", MeshBuilder::Quad());
    Register("cube", MeshBuilder::Cube());
    Register("diamond", MeshBuilder::Diamond());
    Register("torus", MeshBuilder::Torus());
}

void MeshLibrary::Register(const std::string& name, MeshData data) {
    _uploaded.erase(name);
    _data.insert_or_assign(name, std::move(data));
}

bool MeshLibrary::Has(std::string_view name) const {
    return _data.find(name) != _data.end();
}

const Mesh* MeshLibrary::Find(std::string_view name) {
    if (auto it = _uploaded.find(name); it != _uploaded.end()) {
        return it->second.get();
    }
    auto data = _data.find(name);
    if (data == _data.end() || data->second.empty()) {
        if (_reportedMissing.insert(std::string(name)).second) {
            Log::Warning("No mesh named \"" + std::string(name) + "\"; its renderers draw nothing");
        }
        return nullptr;
    }
    auto mesh = std::make_unique<Mesh>(data->second);
    const Mesh* raw = mesh.get();
    _uploaded.emplace(std::string(name), std::move(mesh));
    return raw;
}

}  // namespace orbitune
