#pragma once

#include "platform/JsonResult.h"
#include "platform/JsonSerializer.h"

#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// Reads a top-level JSON array with the object serialiser, which only reads objects,
// by wrapping the text as the member "array" of an object.
class JsonHelper {
  public:
    template <class T>
    struct Wrapper {
        std::vector<T> array;

        template <class Fields>
        void JsonFields(Fields& field) {
            field("array", array);
        }
    };

    // The text goes in as it comes; it must hold a JSON array. Malformed text, or a
    // value that is not an array, gives an error and no elements.
    template <class T>
    static JsonResult<std::vector<T>> getJsonArray(std::string_view json) {
        const std::string wrapped = WrapAsObject(json);
        JsonResult<JsonNode::Tree> tree = JsonNode::ParseTree(wrapped);
        if (!tree) {
            return JsonResult<std::vector<T>>::Fail(std::move(tree.error));
        }
        auto member = tree->find("array");
        if (member == tree->end() || !member->is_array()) {
            return JsonResult<std::vector<T>>::Fail("JSON text is not an array");
        }
        Wrapper<T> wrapper;
        JsonSerializer::ReadObject(*tree, wrapper, "");
        return JsonResult<std::vector<T>>::Ok(std::move(wrapper.array));
    }

    // "{ \"array\": " + json + "}"
    static std::string WrapAsObject(std::string_view json);
};

}  // namespace orbitune
