// The feed reader (JsonReader) against nlohmann's own reader: whatever nlohmann reads, it
// reads to the same tree; what it refuses for its syntax, it refuses too.
#include "FuzzSupport.h"
#include "platform/JsonReader.h"

#include <nlohmann/json.hpp>

namespace {

// True when the text is refused for a reason the feed reader tolerates on purpose: a
// number beyond a double, a string that is not UTF-8, or a lone surrogate escape.
bool ToleratedRefusal(const std::string& what) {
    return what.find("number overflow") != std::string::npos ||
           what.find("UTF-8") != std::string::npos || what.find("surrogate") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    const std::string_view text = fuzz::AsText(data, size);
    const JsonResult<JsonReader::Tree> read = JsonReader::Read(text);
    if (read) {
        // What it read prints and reads back to the same tree.
        const std::string printed =
            read->dump(-1, ' ', false, JsonReader::Tree::error_handler_t::replace);
        const JsonResult<JsonReader::Tree> again = JsonReader::Read(printed);
        if (!again ||
            again->dump(-1, ' ', false, JsonReader::Tree::error_handler_t::replace) != printed) {
            __builtin_trap();
        }
    }
    // nlohmann takes a NUL byte for the end of the text; JSON does not.
    if (text.find('\0') != std::string_view::npos) {
        return 0;
    }
    try {
        const auto expected = JsonReader::Tree::parse(text.begin(), text.end());
        if (!read || *read != expected) {
            __builtin_trap();
        }
    } catch (const nlohmann::json::exception& e) {
        // Depth is the one limit of its own: nlohmann reads deeper texts.
        const bool deep = read.error.find("nested deeper") != std::string::npos;
        if (read && !ToleratedRefusal(e.what()) && !deep) {
            __builtin_trap();
        }
    }
    return 0;
}
