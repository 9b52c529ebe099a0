/*
 * Turns text or a file into a JSON tree and reports failure as a value. The text is scanned for
 * bracket depth before the parser sees it, and the parser's exceptions become messages. A file
 * takes the same path once its bytes are read, and its errors gain the path in front.
 */
#include "platform/JsonText.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace orbitune {
namespace {

// Nesting depth of the text, counted over brackets outside strings.
int NestingDepth(std::string_view text) {
    // Brackets need not match here: a stray closer can take the count below zero, but the parser
    // then rejects the text at that closer. For {"a":[1,"]"]} the result is 2, since the bracket
    // in the string is skipped.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                // The character after a backslash is passed over, so an escaped quote does not end
                // the string.
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest reads well.
std::string WithoutExceptionTag(const char* what) {
    std::string_view message(what);
    if (message.starts_with("[json.exception.")) {
        auto end = message.find("] ");
        if (end != std::string_view::npos) {
            message.remove_prefix(end + 2);
        }
    }
    return std::string(message);
}

template <class Tree>
JsonResult<Tree> ParseAs(std::string_view text) {
    // A depth of 256 passes and 257 is refused before the parser builds anything.
    if (NestingDepth(text) > JsonText::kMaxDepth) {
        return JsonResult<Tree>::Fail(
            fmt::format("Malformed JSON: nested deeper than {} levels", JsonText::kMaxDepth));
    }
    try {
        return JsonResult<Tree>::Ok(Tree::parse(text.begin(), text.end()));
    } catch (const std::exception& e) {
        // Syntax errors and numbers out of range alike.
        return JsonResult<Tree>::Fail("Malformed JSON: " + WithoutExceptionTag(e.what()));
    }
}

}  // namespace

JsonResult<nlohmann::json> JsonText::Parse(std::string_view text) {
    return ParseAs<nlohmann::json>(text);
}

// ordered_json keeps object keys in the order of the text, where json sorts them.
JsonResult<nlohmann::ordered_json> JsonText::ParseOrdered(std::string_view text) {
    return ParseAs<nlohmann::ordered_json>(text);
}

JsonResult<std::string> JsonText::ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return JsonResult<std::string>::Fail("cannot be opened");
    }
    std::ostringstream text;
    // An empty file is no failure here: it yields an empty string, which Parse then rejects.
    text << in.rdbuf();
    if (in.bad()) {
        return JsonResult<std::string>::Fail("cannot be read");
    }
    return JsonResult<std::string>::Ok(std::move(text).str());
}

JsonResult<nlohmann::json> JsonText::ParseFile(const std::filesystem::path& path) {
    JsonResult<std::string> text = ReadFile(path);
    if (!text) {
        return JsonResult<nlohmann::json>::Fail(path.string() + ": " + text.error);
    }
    JsonResult<nlohmann::json> tree = Parse(*text);
    if (!tree) {
        tree.error = path.string() + ": " + tree.error;
    }
    return tree;
}

}  // namespace orbitune
