#pragma once

#include "platform/JsonResult.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace orbitune {

// The one way text from outside becomes a JSON tree: whatever the text holds (a syntax
// error, a number too large for a double, nesting deep enough to exhaust the stack),
// the result is a tree or a readable reason, never an exception.
class JsonText {
  public:
    // Deeper documents are refused: printing or walking them could exhaust the stack.
    static constexpr int kMaxDepth = 256;

    static JsonResult<nlohmann::json> Parse(std::string_view text);
    static JsonResult<nlohmann::ordered_json> ParseOrdered(std::string_view text);

    // The whole file, or the reason it could not be read ("cannot be opened").
    static JsonResult<std::string> ReadFile(const std::filesystem::path& path);
    // A file's JSON; the error starts with the file's path.
    static JsonResult<nlohmann::json> ParseFile(const std::filesystem::path& path);
};

}  // namespace orbitune
