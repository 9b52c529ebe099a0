#pragma once

#include "platform/JsonNode.h"
#include "platform/JsonResult.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace orbitune {

namespace json_detail {
// Stands in for the reader and the writer when testing whether a type lists its fields.
struct FieldProbe {
    template <class U>
    void operator()(const char*, U&) {}
};
}  // namespace json_detail

// A plain data type becomes readable and writable by listing its fields, in order,
// under their names on the wire:
//
//     struct DiskData {
//         std::string off;
//         std::string over;
//         template <class Fields>
//         void JsonFields(Fields& field) { field("off", off); field("over", over); }
//     };
template <class T>
concept JsonObject = requires(T& value, json_detail::FieldProbe& probe) {
    value.JsonFields(probe);
};

// The object serialiser: JSON objects to and from plain data types. Reading fills the
// listed fields from members of the same name; an absent member leaves its field as
// it was, unknown members are ignored, and a member of the wrong kind is logged and
// left out. Field types: bool, integers, float, double, std::string, std::vector of
// these, and nested JsonObject types. Writing is compact, fields in listed order.
class JsonSerializer {
  public:
    using Tree = nlohmann::ordered_json;

    template <JsonObject T>
    static JsonResult<T> FromJson(std::string_view text) {
        T value{};
        std::string error;
        if (!FromJsonOverwrite(text, value, error)) {
            return JsonResult<T>::Fail(std::move(error));
        }
        return JsonResult<T>::Ok(std::move(value));
    }

    // Reads into an existing object; on failure `target` is left untouched.
    template <JsonObject T>
    static bool FromJsonOverwrite(std::string_view text, T& target, std::string& error) {
        JsonResult<Tree> tree = JsonNode::ParseTree(text);
        if (!tree) {
            error = std::move(tree.error);
            return false;
        }
        if (!tree->is_object()) {
            error = std::string("JSON text is ") + tree->type_name() + ", expected an object";
            return false;
        }
        T read = target;
        ReadObject(*tree, read, "");
        target = std::move(read);
        return true;
    }

    template <JsonObject T>
    static std::string ToJson(const T& value) {
        return Write(value).dump(-1, ' ', false, Tree::error_handler_t::replace);
    }

    template <JsonObject T>
    static void ReadObject(const Tree& object, T& target, const std::string& path) {
        Reader reader{object, path};
        target.JsonFields(reader);
    }

    template <JsonObject T>
    static Tree Write(const T& value) {
        Writer writer;
        // JsonFields hands out references; the writer only reads through them.
        const_cast<T&>(value).JsonFields(writer);
        return std::move(writer.object);
    }

  private:
    struct Reader {
        const Tree& object;
        const std::string& path;

        template <class U>
        void operator()(const char* name, U& field) {
            auto found = object.find(name);
            if (found == object.end()) {
                return;
            }
            const std::string where = path.empty() ? name : path + "." + name;
            ReadMember(*found, field, where);
        }
    };

    struct Writer {
        Tree object = Tree::object();

        template <class U>
        void operator()(const char* name, U& field) {
            object[name] = WriteValue(field);
        }
    };

    template <class U>
    static void ReadMember(const Tree& value, U& field, const std::string& where) {
        U read{};
        if (ReadValue(value, read, where)) {
            field = std::move(read);
        } else {
            ReportMismatch(value, where, ExpectedKind<U>());
        }
    }

    template <class U>
    static bool ReadValue(const Tree& value, U& out, const std::string& where) {
        if constexpr (std::is_same_v<U, bool>) {
            if (!value.is_boolean()) {
                return false;
            }
            out = value.get<bool>();
            return true;
        } else if constexpr (std::is_integral_v<U>) {
            return ReadInteger(value, out);
        } else if constexpr (std::is_floating_point_v<U>) {
            if (!value.is_number()) {
                return false;
            }
            double number = value.get<double>();
            if (number < -std::numeric_limits<U>::max() || number > std::numeric_limits<U>::max()) {
                return false;
            }
            out = static_cast<U>(number);
            return true;
        } else if constexpr (std::is_same_v<U, std::string>) {
            if (value.is_null()) {
                out.clear();  // a null text reads as empty
                return true;
            }
            if (!value.is_string()) {
                return false;
            }
            out = value.get<std::string>();
            return true;
        } else if constexpr (JsonObject<U>) {
            if (!value.is_object()) {
                return false;
            }
            ReadObject(value, out, where);
            return true;
        } else {
            return ReadVector(value, out, where);
        }
    }

    template <class E>
    static bool ReadVector(const Tree& value, std::vector<E>& out, const std::string& where) {
        if (!value.is_array()) {
            return false;
        }
        out.clear();
        out.reserve(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            E element{};
            if (!ReadValue(value[i], element, at)) {
                ReportMismatch(value[i], at, ExpectedKind<E>());
                element = E{};
            }
            out.push_back(std::move(element));
        }
        return true;
    }

    template <class U>
    static bool ReadInteger(const Tree& value, U& out) {
        if (value.is_number_unsigned()) {
            auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<U>::max())) {
                return false;
            }
            out = static_cast<U>(number);
            return true;
        }
        if (value.is_number_integer()) {
            auto number = value.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<U>) {
                if (number < 0) {
                    return false;
                }
            }
            if (!std::in_range<U>(number)) {
                return false;
            }
            out = static_cast<U>(number);
            return true;
        }
        if (value.is_number_float()) {
            // 3.0 is accepted for an integer field; 3.5 is not.
            double number = value.get<double>();
            if (number < static_cast<double>(std::numeric_limits<U>::min()) ||
                number > static_cast<double>(std::numeric_limits<U>::max()) ||
                std::trunc(number) != number) {
                return false;
            }
            out = static_cast<U>(number);
            return true;
        }
        return false;
    }

    template <class U>
    static Tree WriteValue(const U& field) {
        if constexpr (std::is_same_v<U, float>) {
            return WriteFloat(field);
        } else if constexpr (std::is_arithmetic_v<U> || std::is_same_v<U, std::string>) {
            return Tree(field);
        } else if constexpr (JsonObject<U>) {
            return Write(field);
        } else {
            Tree array = Tree::array();
            for (const auto& element : field) {
                array.push_back(WriteValue(element));
            }
            return array;
        }
    }

    template <class U>
    static const char* ExpectedKind() {
        if constexpr (std::is_same_v<U, bool>) {
            return "a bool";
        } else if constexpr (std::is_integral_v<U>) {
            return "an integer";
        } else if constexpr (std::is_floating_point_v<U>) {
            return "a number";
        } else if constexpr (std::is_same_v<U, std::string>) {
            return "a string";
        } else if constexpr (JsonObject<U>) {
            return "an object";
        } else {
            return "an array";
        }
    }

    // A float is written as the shortest decimal that reads back as the same float,
    // so 0.1f appears as 0.1 and not as its double expansion.
    static Tree WriteFloat(float value);
    static void ReportMismatch(const Tree& value, const std::string& where, const char* expected);
};

}  // namespace orbitune
