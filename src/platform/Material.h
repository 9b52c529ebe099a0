#pragma once

#include "platform/Color.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace orbitune {

class Texture;

// A shader name plus named float, colour, vector and texture properties and a render
// queue. The game writes properties by the names its shaders use ("_Rotation",
// "_SplitPoint", ...); a renderer maps them to shader uniforms. Nothing here draws.
//
// Materials are values: copying one makes an independent instance (textures are shared,
// they are read-only). Renderers hold them through shared_ptr so that a shared material
// and a per-object instance can be told apart (see Renderer).
//
// Reading a property that was never written gives 0 (a clear colour, a zero vector,
// no texture); Has* tells whether it was written.
class Material {
  public:
    // Render queues in the usual bands: opaque geometry, then transparent, then overlays.
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kTransparentQueue = 3000;

    // Sorted by name, so a renderer walks them in a stable order.
    using FloatMap = std::map<std::string, float, std::less<>>;
    using ColorMap = std::map<std::string, Color, std::less<>>;
    using VectorMap = std::map<std::string, glm::vec4, std::less<>>;
    using TextureMap = std::map<std::string, std::shared_ptr<const Texture>, std::less<>>;

    Material() = default;
    explicit Material(std::string shaderName, std::string name = {});

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& shaderName() const { return _shaderName; }
    void SetShaderName(std::string shaderName);

    int renderQueue() const { return _renderQueue; }
    void SetRenderQueue(int queue);

    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    bool HasFloat(std::string_view property) const;

    void SetColor(std::string_view property, const Color& value);
    Color GetColor(std::string_view property) const;
    bool HasColor(std::string_view property) const;

    void SetVector(std::string_view property, const glm::vec4& value);
    glm::vec4 GetVector(std::string_view property) const;
    bool HasVector(std::string_view property) const;

    void SetTexture(std::string_view property, std::shared_ptr<const Texture> texture);
    std::shared_ptr<const Texture> GetTexture(std::string_view property) const;
    bool HasTexture(std::string_view property) const;

    // The main colour ("_Color"), as most shaders name it.
    static constexpr const char* kMainColor = "_Color";
    Color color() const { return GetColor(kMainColor); }
    void SetMainColor(const Color& value) { SetColor(kMainColor, value); }

    const FloatMap& floats() const { return _floats; }
    const ColorMap& colors() const { return _colors; }
    const VectorMap& vectors() const { return _vectors; }
    const TextureMap& textures() const { return _textures; }

    // Grows by one at every write, so a renderer can skip uploads of unchanged materials.
    std::uint64_t version() const { return _version; }

  private:
    template <class Map, class Value>
    void Write(Map& map, std::string_view property, const Value& value);

    std::string _name;
    std::string _shaderName;
    int _renderQueue = kGeometryQueue;
    FloatMap _floats;
    ColorMap _colors;
    VectorMap _vectors;
    TextureMap _textures;
    std::uint64_t _version = 0;
};

}  // namespace orbitune
