#pragma once

#include "platform/JsonReader.h"
#include "platform/JsonResult.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// Read-only view of a parsed JSON tree. Every accessor is safe on any node: a member
// or element that is not there reads as a missing node, and the As* readers return
// their fallback when the value is absent or of another kind. Nothing here throws.
// Copies share the tree.
class JsonNode {
  public:
    using Tree = nlohmann::ordered_json;
    // Deeper documents are refused: printing or walking them could exhaust the stack.
    static constexpr int kMaxDepth = JsonReader::kMaxDepth;

    JsonNode() = default;  // a missing node

    // Read by JsonReader, in linear time: malformed text gives an error naming where it
    // broke; a value that cannot be held (1e400) reads as null, with a warning. `stop`
    // set from another thread ends a read under way with an error.
    static JsonResult<JsonNode> Parse(std::string_view text,
                                      const std::atomic<bool>* stop = nullptr);
    static JsonResult<Tree> ParseTree(std::string_view text,
                                      const std::atomic<bool>* stop = nullptr);
    static JsonNode FromTree(Tree tree);

    // False for a missing member, an index out of range and a default node.
    bool Exists() const { return _value != nullptr; }
    bool IsNull() const { return _value && _value->is_null(); }
    bool IsObject() const { return _value && _value->is_object(); }
    bool IsArray() const { return _value && _value->is_array(); }
    bool IsString() const { return _value && _value->is_string(); }
    bool IsNumber() const { return _value && _value->is_number(); }
    bool IsBool() const { return _value && _value->is_boolean(); }

    // Members of an object or elements of an array; 0 for anything else.
    int Count() const;
    JsonNode operator[](std::string_view key) const;
    // An element of an array, or the member at that position of an object.
    JsonNode operator[](int index) const;
    bool HasKey(std::string_view key) const;
    std::vector<std::string> Keys() const;

    // A string as it is, a number or a bool as its JSON text.
    std::string AsString(std::string_view fallback = {}) const;
    // Numbers, and strings holding a decimal number.
    double AsDouble(double fallback = 0.0) const;
    float AsFloat(float fallback = 0.0f) const;
    // Truncates toward zero; clamps to the int range.
    int AsInt(int fallback = 0) const;
    // true/false, the strings "true"/"false", numbers (non-zero is true).
    bool AsBool(bool fallback = false) const;

    // Compact JSON text of the node; "null" for a missing node.
    std::string ToString() const;

    const Tree* Raw() const { return _value; }

  private:
    JsonNode(std::shared_ptr<const Tree> root, const Tree* value)
        : _root(std::move(root)), _value(value) {}
    JsonNode Child(const Tree* value) const { return value ? JsonNode(_root, value) : JsonNode(); }

    std::shared_ptr<const Tree> _root;
    const Tree* _value = nullptr;
};

}  // namespace orbitune
