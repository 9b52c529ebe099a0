#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// How a shader's pixels combine with the picture, read from "// @" lines in its source:
//   // @blend opaque | alpha | additive      (default: alpha for queues from 2500 up)
//   // @zwrite on | off                       (default: on for opaque, off when blending)
//   // @cull back | off                       (default: off)
//   // @optional _MainTex                     (a texture the shader can do without)
// An optional texture makes the program come in variants: the sources are compiled with
// `#define HAS__MainTex 1` for materials that set the texture and 0 for those that do not,
// so pixels of untextured materials skip the fetch (a software rasteriser runs both sides
// of a branch).
struct ShaderRenderState {
    enum class Blend { Auto, Opaque, Alpha, Additive };
    Blend blend = Blend::Auto;
    int depthWrite = -1;  // -1: follow the blend mode
    bool cullBack = false;
    std::vector<std::string> optionalTextures;
};

// A value a shader gives a material property that the material does not set, from a
// comment on its uniform line: `uniform float _Glow; // = 0.35` or
// `uniform vec4 _Color; // = 1, 1, 1, 1`.
struct UniformDefault {
    glm::vec4 value{0.0f};
};

// A linked GLSL ES 3.00 program with its active uniforms by name. Needs a current GL
// context for its whole life.
class ShaderProgram {
  public:
    struct Uniform {
        int location = -1;
        unsigned type = 0;  // GL_FLOAT, GL_FLOAT_VEC4, GL_SAMPLER_2D, ...
        int textureUnit = -1;
    };

    // Null (and `error` filled with the compiler's log) when it does not compile or link.
    static std::unique_ptr<ShaderProgram> Build(const std::string& name,
                                                const std::string& vertexSource,
                                                const std::string& fragmentSource,
                                                std::string& error);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    const std::string& name() const { return _name; }
    void Use() const;

    const Uniform* Find(std::string_view uniform) const;
    // Material-property uniforms (names starting with '_'), in name order.
    const std::vector<std::pair<std::string, Uniform>>& propertyUniforms() const {
        return _propertyUniforms;
    }
    int textureUnitCount() const { return _textureUnits; }

    // Setters that do nothing when the program has no such uniform.
    void Set(std::string_view uniform, float value) const;
    void Set(std::string_view uniform, const glm::vec2& value) const;
    void Set(std::string_view uniform, const glm::vec3& value) const;
    void Set(std::string_view uniform, const glm::vec4& value) const;
    void Set(std::string_view uniform, const glm::mat4& value) const;
    void SetInt(std::string_view uniform, int value) const;

    ShaderRenderState renderState;
    std::map<std::string, UniformDefault, std::less<>> defaults;

  private:
    ShaderProgram() = default;

    std::string _name;
    unsigned _program = 0;
    std::map<std::string, Uniform, std::less<>> _uniforms;
    std::vector<std::pair<std::string, Uniform>> _propertyUniforms;
    int _textureUnits = 0;
};

}  // namespace orbitune
