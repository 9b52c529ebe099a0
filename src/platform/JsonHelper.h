#pragma once

#include "platform/JsonResult.h"
#include "platform/JsonSerializer.h"

#include <atomic>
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
    // Read by JsonReader (linear time; a number too large for a double reads as null, so
    // its field keeps its default). `stop` ends a read under way from another thread.
    template <class T>
    static JsonResult<std::vector<T>> getJsonArray(std::string_view json,
                                                   const std::atomic<bool>* stop = nullptr) {
        JsonResult<JsonNode::Tree> array = JsonNode::ParseTree(json, stop);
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
        JsonResult<std::vector<T>> read = JsonResult<std::vector<T>>::Ok(std::move(wrapper.array));
        read.warnings = std::move(array.warnings);
        return read;
    }

    // "{ \"array\": " + json + "}"
    static std::string WrapAsObject(std::string_view json);
};

}  // namespace orbitune
