#pragma once

#include <string>
#include <string_view>

namespace orbitune {

// Text from outside (tags, file names) that must be UTF-8 before it reaches the interface
// or a JSON file.
struct Utf8 {
    // Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points
    // past U+10FFFF).
    static bool IsValid(std::string_view text);
    // `text` with each byte that starts no well-formed sequence replaced by U+FFFD.
    static std::string Repaired(std::string_view text);
};

}  // namespace orbitune
