#pragma once

#include "platform/ShaderRegistry.h"
#include "platform/render/ShaderProgram.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace orbitune {

class Material;

// The GLSL programs behind material shader names, kept as assets in one folder
// (assets/shaders). A name maps to the file base the scene's ShaderRegistry gives it, else
// to its last path part in snake case: "Orbitune/SkyGradient" -> sky_gradient.frag. The vertex
// stage is <base>.vert when that exists, else the one named by a "// @vertex NAME" line of the
// fragment source, else standard.vert. Sources may pull in shared code with `#include "file.glsl"`.
//
// A shader that is missing or does not compile is logged once and replaced by
// ShaderRegistry::kLitShader, so a broken asset shows as a plain lit object rather than nothing.
//
// Shaders with optional textures (ShaderRenderState) are built once per combination a
// material asks for; Get(material) picks the right one.
class ShaderLibrary {
  public:
    static constexpr const char* kFallbackShader = ShaderRegistry::kLitShader;

    explicit ShaderLibrary(std::string shaderDir);

    // Where registered names find their files (may be null; not owned). Programs already
    // built stay.
    void UseRegistry(const ShaderRegistry* registry) { _registry = registry; }

    const std::string& shaderDir() const { return _dir; }

    // Needs a current GL context. Null only when even the fallback cannot be built.
    // Optional textures count as absent.
    const ShaderProgram* Get(std::string_view shaderName);
    // The program for a material's shader, in the variant for the optional textures the
    // material sets.
    const ShaderProgram* Get(const Material& material);

  private:
    // Bit i of `variant`: the i-th optional texture is set.
    const ShaderProgram* Get(std::string_view shaderName, unsigned variant);
    std::unique_ptr<ShaderProgram> Load(std::string_view shaderName, unsigned variant,
                                        std::string& error) const;
    bool ReadSource(const std::string& file, std::string& source, std::string& error,
                    int depth = 0) const;

    std::string FileBase(std::string_view shaderName) const;

    std::string _dir;
    const ShaderRegistry* _registry = nullptr;
    // By shader name, then variant.
    std::map<std::string, std::map<unsigned, std::unique_ptr<ShaderProgram>>, std::less<>>
        _programs;
    // Name#variant keys that failed to load, drawn with the fallback.
    std::set<std::string, std::less<>> _failed;
};

}  // namespace orbitune
