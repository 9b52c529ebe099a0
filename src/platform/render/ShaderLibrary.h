#pragma once

#include "platform/render/ShaderProgram.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace orbitune {

// The GLSL programs behind material shader names, kept as assets in one folder
// (assets/shaders). A name maps to a file base by its last path part in snake case:
// "Orbitune/SkyGradient" -> sky_gradient.frag. The vertex stage is <base>.vert when that
// exists, else the one named by a "// @vertex NAME" line of the fragment source, else
// standard.vert. Sources may pull in shared code with `#include "file.glsl"`.
//
// A shader that is missing or does not compile is logged once and replaced by
// "Orbitune/Lit", so a broken asset shows as a plain lit object rather than nothing.
class ShaderLibrary {
  public:
    static constexpr const char* kFallbackShader = "Orbitune/Lit";

    explicit ShaderLibrary(std::string shaderDir);

    const std::string& shaderDir() const { return _dir; }

    // Needs a current GL context. Null only when even the fallback cannot be built.
    const ShaderProgram* Get(std::string_view shaderName);

    // "Orbitune/SkyGradient" -> "sky_gradient".
    static std::string FileBaseForShader(std::string_view shaderName);

  private:
    std::unique_ptr<ShaderProgram> Load(std::string_view shaderName, std::string& error) const;
    bool ReadSource(const std::string& file, std::string& source, std::string& error,
                    int depth = 0) const;

    std::string _dir;
    std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>> _programs;
    // Names that failed to load, mapped to the fallback.
    std::set<std::string, std::less<>> _failed;
};

}  // namespace orbitune
