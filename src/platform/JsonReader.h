#pragma once

#include "platform/JsonResult.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <string_view>

namespace orbitune {

// Reads JSON text that came from outside (a downloaded feed) into an ordered tree, in one
// pass and in time linear in the text: members keep the order of the text, and a name
// given twice keeps its first place and its last value (as nlohmann's own reader does).
//
// The syntax must be right, or the whole text is refused with the line and column where
// it broke. A value that is well formed but cannot be held does not cost the document:
// a number beyond the range of a double reads as null, and a string with bytes that are
// not UTF-8 or a lone surrogate escape has them replaced by U+FFFD. Each such value adds
// a line to the result's warnings (the first few; then how many more there were).
class JsonReader {
  public:
    using Tree = nlohmann::ordered_json;
    // Deeper documents are refused: printing or walking them could exhaust the stack.
    static constexpr int kMaxDepth = 256;
    // Warnings beyond this many are only counted.
    static constexpr int kMaxWarnings = 8;

    // `stop`, when given, is looked at as the text is read: once it is set the read gives
    // up with an error, so a reader on a worker never holds up a quit.
    static JsonResult<Tree> Read(std::string_view text, const std::atomic<bool>* stop = nullptr);
};

}  // namespace orbitune
