/*
 * Turns shader names into built programs, reading GLSL files from one directory on first request
 * and keeping the results. A request by material first gets the plain program, variant 0, whose
 * list of optional textures then decides which variant the material needs. Loading expands
 * includes, reads the "// @" lines of the fragment source, picks the vertex source, adds the
 * variant's defines to both and builds. Failures are remembered per name and variant, so a broken
 * shader is logged once and then drawn with the fallback.
 */
#include "platform/render/ShaderLibrary.h"

#include "platform/Log.h"
#include "platform/Material.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orbitune {

namespace {

// The file asked for is depth 0 and may nest includes four levels below it. A file that includes
// itself therefore ends in an error instead of endless recursion.
constexpr int kMaxIncludeDepth = 4;

std::string Trim(std::string_view text) {
    size_t first = 0;
    // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes. Trimming also drops the '\r' of files with Windows line ends.
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) {
        ++first;
    }
    size_t last = text.size();
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

// "// @key value" lines set how the program blends and culls.
void ReadPragmas(const std::string& source, ShaderRenderState& state, std::string& vertexName) {
    // Runs on source with its includes already expanded, so an included file can set these too.
    // When a key is repeated the last line wins, except for "optional", which adds up.
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string text = Trim(line);
        if (text.rfind("// @", 0) != 0) {
            continue;
        }
        std::istringstream words(text.substr(4));
        std::string key;
        std::string value;
        words >> key >> value;
        if (key == "blend") {
            state.blend = value == "opaque"     ? ShaderRenderState::Blend::Opaque
                          : value == "additive" ? ShaderRenderState::Blend::Additive
                          : value == "alpha"    ? ShaderRenderState::Blend::Alpha
                                                : ShaderRenderState::Blend::Auto;
        } else if (key == "zwrite") {
            // Anything but "on" counts as off; without a zwrite line the field keeps its initial
            // value.
            state.depthWrite = value == "on" ? 1 : 0;
        } else if (key == "cull") {
            state.cullBack = value == "back";
        } else if (key == "vertex") {
            vertexName = value;
        } else if (key == "optional" && !value.empty()) {
            // The position in this list is the texture's bit in the variant number, so the order
            // of the lines matters.
            state.optionalTextures.push_back(value);
        }
    }
}

// `uniform float _Glow; // = 0.35` gives _Glow a default of 0.35.
void ReadDefaults(const std::string& source,
                  std::map<std::string, UniformDefault, std::less<>>& out) {
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string text = Trim(line);
        if (text.rfind("uniform ", 0) != 0) {
            continue;
        }
        const size_t semicolon = text.find(';');
        const size_t marker = text.find("// =");
        if (semicolon == std::string::npos || marker == std::string::npos) {
            continue;
        }
        std::istringstream declaration(text.substr(8, semicolon - 8));
        std::string type;
        std::string name;
        declaration >> type >> name;
        if (name.empty()) {
            continue;
        }
        std::string values = text.substr(marker + 4);
        // Commas become spaces so that stream extraction can read the numbers: "1, 0.5, 0, 1"
        // yields four values. Reading stops after the fourth or at the first text that is not a
        // number.
        for (char& c : values) {
            if (c == ',') {
                c = ' ';
            }
        }
        std::istringstream numbers(values);
        UniformDefault value;
        for (int i = 0; i < 4 && numbers >> value.value[i]; ++i) {
        }
        out[name] = value;
    }
}

// The variant's `#define HAS_<texture> 0|1` lines, put right after the #version line.
std::string WithVariantDefines(const std::string& source,
                               const std::vector<std::string>& optionalTextures, unsigned variant) {
    // Each texture gets a define whether it is set or not. With two textures, variant 2 (binary
    // 10) gives the first 0 and the second 1.
    std::string defines;
    for (size_t i = 0; i < optionalTextures.size(); ++i) {
        defines += "#define HAS_" + optionalTextures[i] + ((variant >> i) & 1u ? " 1\n" : " 0\n");
    }
    if (defines.empty()) {
        return source;
    }
    // GLSL allows only comments and white space before #version, so the defines cannot simply go
    // at the top.
    const size_t version = source.find("#version");
    if (version == std::string::npos) {
        return defines + source;
    }
    const size_t lineEnd = source.find('\n', version);
    if (lineEnd == std::string::npos) {
        return source + "\n" + defines;
    }
    std::string result = source;
    result.insert(lineEnd + 1, defines);
    return result;
}

std::string VariantKey(std::string_view shaderName, unsigned variant) {
    return std::string(shaderName) + "#" + std::to_string(variant);
}

// Optional textures beyond this many are treated as always set.
constexpr size_t kMaxOptionalTextures = 8;

}  // namespace

ShaderLibrary::ShaderLibrary(std::string shaderDir) : _dir(std::move(shaderDir)) {}

// A name found in the registry takes precedence; without a registry, or for a name it lacks, the
// file name is derived from the shader name.
std::string ShaderLibrary::FileBase(std::string_view shaderName) const {
    if (_registry) {
        if (auto registered = _registry->FileBase(shaderName)) {
            return *registered;
        }
    }
    return ShaderRegistry::DerivedFileBase(shaderName);
}

// Appends to `source` and calls itself for includes, whose paths are relative to the shader
// directory, not to the including file. After a failure `source` may hold part of the text.
bool ShaderLibrary::ReadSource(const std::string& file, std::string& source, std::string& error,
                               int depth) const {
    std::ifstream in(_dir + "/" + file);
    if (!in) {
        error = "cannot read " + _dir + "/" + file;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = Trim(line);
        if (text.rfind("#include \"", 0) == 0) {
            // The name starts at 10, the length of `#include "`. For `#include "fog.glsl"` the
            // closing quote is at 18, so 8 characters are taken.
            const size_t end = text.find('"', 10);
            if (end == std::string::npos || depth >= kMaxIncludeDepth) {
                error = "bad #include in " + file;
                return false;
            }
            if (!ReadSource(text.substr(10, end - 10), source, error, depth + 1)) {
                return false;
            }
            continue;
        }
        source += line;
        source += '\n';
    }
    return true;
}

std::unique_ptr<ShaderProgram> ShaderLibrary::Load(std::string_view shaderName, unsigned variant,
                                                   std::string& error) const {
    const std::string base = FileBase(shaderName);
    std::string fragment;
    if (!ReadSource(base + ".frag", fragment, error)) {
        return nullptr;
    }
    ShaderRenderState state;
    // The weakest choice of vertex source: a "// @vertex" line replaces it, and a .vert file
    // beside the fragment file overrides both.
    std::string vertexName = "standard";
    ReadPragmas(fragment, state, vertexName);
    if (std::filesystem::exists(_dir + "/" + base + ".vert")) {
        vertexName = base;
    }
    std::string vertex;
    if (!ReadSource(vertexName + ".vert", vertex, error)) {
        return nullptr;
    }
    // Cut before building, so both stages get defines for the same textures and a shader has at
    // most 256 variants.
    if (state.optionalTextures.size() > kMaxOptionalTextures) {
        state.optionalTextures.resize(kMaxOptionalTextures);
    }
    auto program = ShaderProgram::Build(
        std::string(shaderName), WithVariantDefines(vertex, state.optionalTextures, variant),
        WithVariantDefines(fragment, state.optionalTextures, variant), error);
    if (!program) {
        return nullptr;
    }
    program->renderState = state;
    // Fragment first: if both stages give a default for the same uniform, the vertex stage's value
    // replaces it.
    ReadDefaults(fragment, program->defaults);
    ReadDefaults(vertex, program->defaults);
    return program;
}

const ShaderProgram* ShaderLibrary::Get(std::string_view shaderName) {
    return Get(shaderName, 0u);
}

// Sets one bit per optional texture the material has: with the first and third set, the variant is
// 1 + 4 = 5.
const ShaderProgram* ShaderLibrary::Get(const Material& material) {
    const ShaderProgram* base = Get(material.shaderName(), 0u);
    if (!base || base->renderState.optionalTextures.empty()) {
        return base;
    }
    unsigned variant = 0;
    const auto& optional = base->renderState.optionalTextures;
    for (size_t i = 0; i < optional.size(); ++i) {
        if (material.GetTexture(optional[i])) {
            variant |= 1u << i;
        }
    }
    // Uses the program's own name, not the material's, because `base` may be the fallback and the
    // bits were taken from its list.
    return variant == 0 ? base : Get(base->name(), variant);
}

// The library owns the result through a unique_ptr, so the pointer stays good while other programs
// are added. Callers must be ready for null, which comes back when the fallback's variant 0 cannot
// be built either.
const ShaderProgram* ShaderLibrary::Get(std::string_view shaderName, unsigned variant) {
    auto named = _programs.find(shaderName);
    if (named != _programs.end()) {
        if (auto it = named->second.find(variant); it != named->second.end()) {
            return it->second.get();
        }
    }
    const std::string key = VariantKey(shaderName, variant);
    if (_failed.find(key) == _failed.end()) {
        std::string error;
        if (auto program = Load(shaderName, variant, error)) {
            const ShaderProgram* raw = program.get();
            _programs[std::string(shaderName)].emplace(variant, std::move(program));
            return raw;
        }
        Log::Error("Shader \"" + std::string(shaderName) + "\" unusable (" + error +
                   "); drawing with " + kFallbackShader);
        // Once the key is here, later requests skip the file reads, the build and the log line.
        _failed.insert(key);
    }
    // Ends the recursion: a failed variant of the fallback drops to its variant 0, and a failed
    // variant 0 gives null instead of asking for itself again.
    if (shaderName == kFallbackShader) {
        return variant == 0 ? nullptr : Get(kFallbackShader, 0u);
    }
    return Get(kFallbackShader, 0u);
}

}  // namespace orbitune
