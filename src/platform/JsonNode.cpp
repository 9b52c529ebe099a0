/*
 * Gives read-only, forgiving access to a JSON tree that JsonReader has built. Parse moves the tree
 * into shared ownership, and each node holds that shared root with a pointer to its own value
 * inside it. Lookups return further nodes on the same root or a missing node, so chains of lookups
 * need no checks in between. The As* readers then convert the value or hand back the caller's
 * fallback.
 */
#include "platform/JsonNode.h"

#include "platform/JsonReader.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace orbitune {

namespace {

// Accepts a string only if all of it is one finite number: " +2.5 " gives 2.5, while "12px" and
// "inf" give nothing. The blanks and the plus sign are stripped by hand because from_chars accepts
// neither.
std::optional<double> ParseDecimal(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Compares before casting, since converting a double outside the target's range is undefined
// behaviour.
template <class To>
To ClampTo(double value) {
    constexpr double lowest = static_cast<double>(std::numeric_limits<To>::lowest());
    constexpr double highest = static_cast<double>(std::numeric_limits<To>::max());
    if (value <= lowest) {
        return std::numeric_limits<To>::lowest();
    }
    if (value >= highest) {
        return std::numeric_limits<To>::max();
    }
    return static_cast<To>(value);
}

}  // namespace

JsonResult<JsonNode::Tree> JsonNode::ParseTree(std::string_view text,
                                               const std::atomic<bool>* stop) {
    return JsonReader::Read(text, stop);
}

JsonResult<JsonNode> JsonNode::Parse(std::string_view text, const std::atomic<bool>* stop) {
    JsonResult<Tree> tree = ParseTree(text, stop);
    if (!tree) {
        return JsonResult<JsonNode>::Fail(std::move(tree.error));
    }
    JsonResult<JsonNode> node = JsonResult<JsonNode>::Ok(FromTree(std::move(*tree)));
    node.warnings = std::move(tree.warnings);
    return node;
}

// The tree is const from here on, so pointers into it stay valid, and a node for one small member
// keeps the whole tree alive.
JsonNode JsonNode::FromTree(Tree tree) {
    auto root = std::make_shared<const Tree>(std::move(tree));
    // Taken before root is moved from in the return statement.
    const Tree* value = root.get();
    return JsonNode(std::move(root), value);
}

int JsonNode::Count() const {
    if (!_value || !(_value->is_array() || _value->is_object())) {
        return 0;
    }
    return static_cast<int>(std::min<size_t>(_value->size(), std::numeric_limits<int>::max()));
}

JsonNode JsonNode::operator[](std::string_view key) const {
    if (!IsObject()) {
        return {};
    }
    auto found = _value->find(std::string(key));
    return found == _value->end() ? JsonNode() : Child(&*found);
}

JsonNode JsonNode::operator[](int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    if (_value->is_array()) {
        return Child(&(*_value)[static_cast<size_t>(index)]);
    }
    // Members keep the order of the tree, so index 0 is the first member.
    return Child(&*std::next(_value->begin(), index));
}

// A member whose value is null still counts as present.
bool JsonNode::HasKey(std::string_view key) const {
    return (*this)[key].Exists();
}

std::vector<std::string> JsonNode::Keys() const {
    std::vector<std::string> keys;
    if (IsObject()) {
        for (auto it = _value->begin(); it != _value->end(); ++it) {
            keys.push_back(it.key());
        }
    }
    return keys;
}

std::string JsonNode::AsString(std::string_view fallback) const {
    if (IsString()) {
        return _value->get_ref<const std::string&>();
    }
    if (IsNumber() || IsBool()) {
        return ToString();
    }
    return std::string(fallback);
}

double JsonNode::AsDouble(double fallback) const {
    if (IsNumber()) {
        return _value->get<double>();
    }
    if (IsString()) {
        return ParseDecimal(_value->get_ref<const std::string&>()).value_or(fallback);
    }
    return fallback;
}

float JsonNode::AsFloat(float fallback) const {
    if (!IsNumber() && !IsString()) {
        return fallback;
    }
    // A number beyond float's range becomes the nearest limit, so 1e300 reads as the largest float
    // rather than infinity.
    return ClampTo<float>(AsDouble(fallback));
}

// Integers are clamped as integers, without a detour through double: 3000000000 gives 2147483647.
// Fractions and numeric strings go through double, so "-2.9" gives -2.
int JsonNode::AsInt(int fallback) const {
    if (_value && _value->is_number_integer()) {
        // is_number_integer is also true for unsigned values, so these are split off first; read
        // as signed, one above the int64 range would turn negative.
        if (_value->is_number_unsigned()) {
            auto value = _value->get<std::uint64_t>();
            return value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                       ? std::numeric_limits<int>::max()
                       : static_cast<int>(value);
        }
        auto value = _value->get<std::int64_t>();
        return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    }
    if (!IsNumber() && !IsString()) {
        return fallback;
    }
    // Checked here because AsDouble() below would turn unreadable text into 0 instead of the
    // caller's fallback.
    if (IsString() && !ParseDecimal(_value->get_ref<const std::string&>())) {
        return fallback;
    }
    return ClampTo<int>(std::trunc(AsDouble()));
}

bool JsonNode::AsBool(bool fallback) const {
    if (IsBool()) {
        return _value->get<bool>();
    }
    if (IsNumber()) {
        return _value->get<double>() != 0.0;
    }
    if (IsString()) {
        const auto& text = _value->get_ref<const std::string&>();
        if (text == "true" || text == "True") {
            return true;
        }
        if (text == "false" || text == "False") {
            return false;
        }
    }
    // Other text, such as "1" or "TRUE", ends here, as do null, arrays and objects.
    return fallback;
}

std::string JsonNode::ToString() const {
    if (!_value) {
        return "null";
    }
    // With the replace handler, invalid UTF-8 in a string is printed as the replacement character;
    // the default handler would throw.
    return _value->dump(-1, ' ', false, Tree::error_handler_t::replace);
}

}  // namespace orbitune
