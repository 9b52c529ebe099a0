/*
 * Maps shader names to file base names, starting with the four engine shaders; Register adds more
 * or replaces them. Nothing here touches the file system, so a registered name does not prove that
 * its files exist.
 */
#include "platform/ShaderRegistry.h"

#include <cctype>

namespace orbitune {

ShaderRegistry::ShaderRegistry() {
    for (const char* name : {kUiShader, kParticleShader, kLitShader, kUnlitShader}) {
        Register(name);
    }
}

void ShaderRegistry::Register(const std::string& name, std::string fileBase) {
    _files.insert_or_assign(name, fileBase.empty() ? DerivedFileBase(name) : std::move(fileBase));
}

bool ShaderRegistry::Has(std::string_view name) const {
    return _files.find(name) != _files.end();
}

std::optional<std::string> ShaderRegistry::FileBase(std::string_view name) const {
    auto it = _files.find(name);
    if (it == _files.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::string ShaderRegistry::DerivedFileBase(std::string_view shaderName) {
    const size_t slash = shaderName.rfind('/');
    std::string_view last =
        slash == std::string_view::npos ? shaderName : shaderName.substr(slash + 1);
    std::string base;
    for (size_t i = 0; i < last.size(); ++i) {
        const auto c = static_cast<unsigned char>(last[i]);
        // An underscore goes in where a capital follows a lower-case letter or a digit: Sky2Sun
        // gives sky2_sun, while UI gives ui because its capitals are adjacent.
        if (std::isupper(c) && i > 0 &&
            (std::islower(static_cast<unsigned char>(last[i - 1])) ||
             std::isdigit(static_cast<unsigned char>(last[i - 1])))) {
            base += '_';
        }
        base += static_cast<char>(std::tolower(c));
    }
    return base;
}

}  // namespace orbitune
