/*
 * Turns a pair of GLSL sources into a linked GL program and sets its uniforms by name. Build
 * compiles both stages, links them and reads the program's active uniforms into a table; Find and
 * the setters afterwards work from that table and do not ask GL for locations again. Each 2D
 * sampler uniform gets a texture unit during Build, so a caller binds its textures to those units
 * and need not set the samplers. The setters write to whichever program is current, so Use has to
 * come before them.
 */
#include "platform/render/ShaderProgram.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace orbitune {

namespace {

// Returns 0 on failure, with the shader object already deleted and the driver's log in `error`. On
// success the caller owns the shader, and `error` is left as it was.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The length GL reports includes the closing null and is 0 when there is no log, so the
        // buffer holds at least one character. Reading it back through c_str() drops the padding.
        std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + log.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Build(const std::string& name,
                                                    const std::string& vertexSource,
                                                    const std::string& fragmentSource,
                                                    std::string& error) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) {
        return nullptr;
    }
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        // The vertex stage has compiled by now and nothing else holds it.
        glDeleteShader(vertex);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Detached as well as deleted: an attached shader lives on with its compiled form,
    // which the linked program no longer needs.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("link: ") + log.c_str();
        glDeleteProgram(program);
        return nullptr;
    }

    std::unique_ptr<ShaderProgram> result(new ShaderProgram());
    result->_name = name;
    result->_program = program;
    // The sampler assignment below goes to the current program, so this one is made current first,
    // and it stays current after Build returns.
    glUseProgram(program);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char buffer[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type,
                           buffer);
        std::string uniformName(buffer, static_cast<size_t>(length));
        // GL reports an array under its first element, so `a[0]` is stored and looked up as `a`.
        if (auto bracket = uniformName.find('['); bracket != std::string::npos) {
            uniformName.resize(bracket);
        }
        Uniform uniform;
        uniform.location = glGetUniformLocation(program, uniformName.c_str());
        uniform.type = type;
        if (type == GL_SAMPLER_2D) {
            // Units count up from 0 in the order GL lists the samplers: three of them get 0, 1 and
            // 2, and textureUnitCount() then returns 3.
            uniform.textureUnit = result->_textureUnits++;
            glUniform1i(uniform.location, uniform.textureUnit);
        }
        result->_uniforms.emplace(uniformName, uniform);
        if (!uniformName.empty() && uniformName[0] == '_') {
            result->_propertyUniforms.emplace_back(uniformName, uniform);
        }
    }
    // GL lists uniforms in an order of its own, so name order has to be made here.
    std::sort(result->_propertyUniforms.begin(), result->_propertyUniforms.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return result;
}

ShaderProgram::~ShaderProgram() {
    glDeleteProgram(_program);
}

void ShaderProgram::Use() const {
    glUseProgram(_program);
}

// The table does not change after Build, so the pointer stays good for the program's life. The
// map's transparent comparison takes the string_view as it is, without building a string.
const ShaderProgram::Uniform* ShaderProgram::Find(std::string_view uniform) const {
    auto it = _uniforms.find(uniform);
    return it == _uniforms.end() ? nullptr : &it->second;
}

void ShaderProgram::Set(std::string_view uniform, float value) const {
    if (const Uniform* u = Find(uniform)) {
        glUniform1f(u->location, value);
    }
}

void ShaderProgram::Set(std::string_view uniform, const glm::vec2& value) const {
    if (const Uniform* u = Find(uniform)) {
        glUniform2fv(u->location, 1, glm::value_ptr(value));
    }
}

void ShaderProgram::Set(std::string_view uniform, const glm::vec3& value) const {
    if (const Uniform* u = Find(uniform)) {
        glUniform3fv(u->location, 1, glm::value_ptr(value));
    }
}

void ShaderProgram::Set(std::string_view uniform, const glm::vec4& value) const {
    if (const Uniform* u = Find(uniform)) {
        glUniform4fv(u->location, 1, glm::value_ptr(value));
    }
}

void ShaderProgram::Set(std::string_view uniform, const glm::mat4& value) const {
    if (const Uniform* u = Find(uniform)) {
        // Not transposed: glm stores its matrices column by column, as GL reads them.
        glUniformMatrix4fv(u->location, 1, GL_FALSE, glm::value_ptr(value));
    }
}

// Also reaches samplers, where the value is a texture unit and replaces the one Build chose.
void ShaderProgram::SetInt(std::string_view uniform, int value) const {
    if (const Uniform* u = Find(uniform)) {
        glUniform1i(u->location, value);
    }
}

}  // namespace orbitune
