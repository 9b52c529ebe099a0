#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orbitune {

// The shader names a scene's materials may use, each with the base name of its GLSL
// files in the shader folder ("Orbitune/Ball" -> ball.frag, and ball.vert when there is
// one). The game registers its shaders when it assembles its scene and provides the
// registry as an engine service; the engine's own shaders (kEngineShaders) are always
// there. Needs no GL context.
class ShaderRegistry {
  public:
    // The engine's own programs: the interface, particles, and the plain lit and unlit
    // looks (the lit one stands in for a broken shader).
    static constexpr const char* kUiShader = "Engine/UI";
    static constexpr const char* kParticleShader = "Engine/Particle";
    static constexpr const char* kLitShader = "Engine/Lit";
    static constexpr const char* kUnlitShader = "Engine/Unlit";

    ShaderRegistry();

    // Adds or replaces a name; without a file base, the name's last part in snake case.
    void Register(const std::string& name, std::string fileBase = {});
    bool Has(std::string_view name) const;
    // The registered file base, or none.
    std::optional<std::string> FileBase(std::string_view name) const;

    // "Orbitune/SkyGradient" -> "sky_gradient".
    static std::string DerivedFileBase(std::string_view shaderName);

  private:
    std::map<std::string, std::string, std::less<>> _files;
};

}  // namespace orbitune
