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

    // The result the wrapping gives for every well-formed array. The text is read on its
    // own first, so anything but one JSON array is refused: spliced into the wrapper,
    // text such as `[1], "array": [7]` would otherwise read as another array.
    template <class T>
    static JsonResult<std::vector<T>> getJsonArray(std::string_view json) {
        JsonResult<JsonNode::Tree> array = JsonNode::ParseTree(json);
        if (!array) {
            return JsonResult<std::vector<T>>::Fail(std::move(array.error));
        }
        if (!array->is_array()) {
            return JsonResult<std::vector<T>>::Fail("JSON text is not an array");
        }
        JsonNode::Tree wrapped = JsonNode::Tree::object();
        wrapped["array"] = std::move(*array);
        Wrapper<T> wrapper;
        JsonSerializer::ReadObject(wrapped, wrapper, "");
        return JsonResult<std::vector<T>>::Ok(std::move(wrapper.array));
    }

    // "{ \"array\": " + json + "}"
    static std::string WrapAsObject(std::string_view json);
};

}  // namespace orbitune
