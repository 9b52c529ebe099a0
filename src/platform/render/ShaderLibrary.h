#pragma once

#include "platform/render/ShaderProgram.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace orbitune {

class Material;

// The GLSL programs behind material shader names, kept as assets in one folder
// (assets/shaders). A name maps to a file base by its last path part in snake case:
// "Orbitune/SkyGradient" -> sky_gradient.frag. The vertex stage is <base>.vert when that
// exists, else the one named by a "// @vertex NAME" line of the fragment source, else
// standard.vert. Sources may pull in shared code with `#include "file.glsl"`.
//
// A shader that is missing or does not compile is logged once and replaced by
// "Orbitune/Lit", so a broken asset shows as a plain lit object rather than nothing.
//
// Shaders with optional textures (ShaderRenderState) are built once per combination a
// material asks for; Get(material) picks the right one.
class ShaderLibrary {
  public:
    static constexpr const char* kFallbackShader = "Orbitune/Lit";

    explicit ShaderLibrary(std::string shaderDir);

    const std::string& shaderDir() const { return _dir; }

    // Needs a current GL context. Null only when even the fallback cannot be built.
    // Optional textures count as absent.
    const ShaderProgram* Get(std::string_view shaderName);
    // The program for a material's shader, in the variant for the optional textures the
    // material sets.
    const ShaderProgram* Get(const Material& material);

    // "Orbitune/SkyGradient" -> "sky_gradient".
    static std::string FileBaseForShader(std::string_view shaderName);

  private:
    // Bit i of `variant`: the i-th optional texture is set.
    const ShaderProgram* Get(std::string_view shaderName, unsigned variant);
    std::unique_ptr<ShaderProgram> Load(std::string_view shaderName, unsigned variant,
                                        std::string& error) const;
    bool ReadSource(const std::string& file, std::string& source, std::string& error,
                    int depth = 0) const;

    std::string _dir;
    // By shader name, then variant.
    std::map<std::string, std::map<unsigned, std::unique_ptr<ShaderProgram>>, std::less<>>
        _programs;
    // Name#variant keys that failed to load, drawn with the fallback.
    std::set<std::string, std::less<>> _failed;
};

}  // namespace orbitune
