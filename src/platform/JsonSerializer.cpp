/*
 * Holds the serialiser's untemplated steps: turning a float into a tree number, and logging a
 * member of the wrong kind.
 */
#include "platform/JsonSerializer.h"

#include "platform/Log.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace orbitune {

JsonSerializer::Tree JsonSerializer::WriteFloat(float value) {
    if (!std::isfinite(value)) {
        return Tree();  // JSON has no infinities; written as null
    }
    // Going through text gives the double nearest the short decimal; a direct cast would keep the
    // float's extra digits.
    std::string shortest = fmt::format("{}", value);
    double widened = 0.0;
    std::from_chars(shortest.data(), shortest.data() + shortest.size(), widened);
    return Tree(widened);
}

void JsonSerializer::ReportMismatch(const Tree& value, const std::string& where,
                                    const char* expected) {
    Log::Warning("JSON member \"" + where + "\" is " + value.type_name() + ", expected " +
                 expected + "; ignored");
}

}  // namespace orbitune
