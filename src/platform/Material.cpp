/*
 * Stores shader properties in one sorted map per value type. The typed setters share Write and the
 * typed getters share ValueOr, so the rules for a first write and for a missing property each live
 * in one place. The setters here raise the version that a renderer compares to notice changes.
 */
#include "platform/Material.h"

#include "platform/Texture.h"

namespace orbitune {

namespace {

// The fallback's type comes from the map, not from the argument, so a plain nullptr becomes an
// empty shared_ptr. The result is a copy.
template <class Map>
auto ValueOr(const Map& map, std::string_view property, typename Map::mapped_type fallback) {
    auto it = map.find(property);
    return it == map.end() ? fallback : it->second;
}

}  // namespace

Material::Material(std::string shaderName, std::string name)
    : _name(std::move(name)), _shaderName(std::move(shaderName)) {}

void Material::SetShaderName(std::string shaderName) {
    _shaderName = std::move(shaderName);
    ++_version;
}

void Material::SetRenderQueue(int queue) {
    _renderQueue = queue;
    ++_version;
}

template <class Map, class Value>
void Material::Write(Map& map, std::string_view property, const Value& value) {
    // The maps' transparent comparator looks up a string_view directly; a std::string key is built
    // only for a property's first write.
    auto it = map.find(property);
    if (it == map.end()) {
        map.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
    // Counts writes, not differences: storing the value already there raises it too.
    ++_version;
}

void Material::SetFloat(std::string_view property, float value) {
    Write(_floats, property, value);
}
float Material::GetFloat(std::string_view property) const {
    return ValueOr(_floats, property, 0.0f);
}
bool Material::HasFloat(std::string_view property) const {
    return _floats.find(property) != _floats.end();
}

void Material::SetColor(std::string_view property, const Color& value) {
    Write(_colors, property, value);
}
Color Material::GetColor(std::string_view property) const {
    return ValueOr(_colors, property, Color::Clear());
}
bool Material::HasColor(std::string_view property) const {
    return _colors.find(property) != _colors.end();
}

void Material::SetVector(std::string_view property, const glm::vec4& value) {
    Write(_vectors, property, value);
}
glm::vec4 Material::GetVector(std::string_view property) const {
    return ValueOr(_vectors, property, glm::vec4(0.0f));
}
bool Material::HasVector(std::string_view property) const {
    return _vectors.find(property) != _vectors.end();
}

void Material::SetTexture(std::string_view property, std::shared_ptr<const Texture> texture) {
    Write(_textures, property, std::move(texture));
}
std::shared_ptr<const Texture> Material::GetTexture(std::string_view property) const {
    return ValueOr(_textures, property, nullptr);
}
bool Material::HasTexture(std::string_view property) const {
    // A null texture that was set still counts as present.
    return _textures.find(property) != _textures.end();
}

}  // namespace orbitune
