/*
 * Splices the text in unparsed, so `[1]` becomes `{ "array": [1]}`.
 */
#include "platform/JsonHelper.h"

namespace orbitune {

std::string JsonHelper::WrapAsObject(std::string_view json) {
    std::string wrapped = "{ \"array\": ";
    wrapped += json;
    wrapped += "}";
    return wrapped;
}

}  // namespace orbitune
