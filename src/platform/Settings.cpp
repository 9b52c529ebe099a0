/*
 * Keeps settings as JSON values by key and reads them back as typed values. Values come from a
 * file, a KEY=VALUE override or Set; the first two are checked against the declared specs, while
 * Set stores what it is given. Most typed getters go through FirstOf, which tries the given value,
 * then the declared default, then the type's zero value. Declare the specs before loading: with
 * none declared, Check accepts every key and value. The {assets} token is expanded on reading, so
 * stored values keep it.
 */
#include "platform/Settings.h"

#include "platform/JsonText.h"
#include "platform/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace orbitune {
namespace {

// Renders a value for an error message. Invalid UTF-8 is replaced, since dump would otherwise
// throw on it. A dump of 100 bytes is cut to 80 and gets three dots, 83 in all; one of exactly 80
// stays whole.
std::string Shown(const nlohmann::json& value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Shortened in place: GCC 12 at -O3 warns (array-bounds) on substr(...) + "...".
    if (text.size() > 80) {
        text.resize(80);
        text.append("...");
    }
    return text;
}

// A single text counts as a list of one, matching GetStringList. An empty array passes as well.
bool IsTextList(const nlohmann::json& value) {
    if (value.is_string()) {
        return true;
    }
    if (!value.is_array()) {
        return false;
    }
    for (const auto& item : value) {
        if (!item.is_string()) {
            return false;
        }
    }
    return true;
}

bool IsRecordList(const nlohmann::json& value) {
    return value.is_array() && std::all_of(value.begin(), value.end(),
                                           [](const auto& item) { return item.is_object(); });
}

// The value as a whole number of type T, when it is one and fits.
template <class T>
std::optional<T> WholeNumber(const nlohmann::json& value) {
    // Three cases, because the JSON library stores unsigned, signed and floating numbers apart.
    // For int, 3000000000 is refused by in_range, 3.0 gives 3 and 2.5 gives nothing.
    if (!value.is_number()) {
        return std::nullopt;
    }
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        return std::in_range<T>(number) ? std::optional<T>(static_cast<T>(number)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        return std::in_range<T>(number) ? std::optional<T>(static_cast<T>(number)) : std::nullopt;
    }
    double number = value.get<double>();
    // The bounds as doubles: the top one is exclusive, since max() rounds up to 2^63.
    if (!(number >= static_cast<double>(std::numeric_limits<T>::min()) &&
          number < -static_cast<double>(std::numeric_limits<T>::min())) ||
        std::trunc(number) != number) {
        return std::nullopt;
    }
    // The checks above make this cast defined: NaN fails the comparisons, and an out-of-range or
    // fractional number has already returned.
    return static_cast<T>(number);
}

// The given value when it reads as a T, else the default when it does, else T's zero.
template <class T, class Read>
T FirstOf(const nlohmann::json* given, const nlohmann::json* fallback, Read read) {
    // A value `read` turns down counts as absent, so a given 2.5 for an int setting falls through
    // to the default. Null pointers stand for a missing value or spec.
    for (const nlohmann::json* value : {given, fallback}) {
        if (value) {
            if (std::optional<T> result = read(*value)) {
                return *std::move(result);
            }
        }
    }
    return T{};
}

// Both ends are included; NaN fails both comparisons and is out of range.
bool InRange(const SettingSpec& spec, double number) {
    return number >= spec.min && number <= spec.max;
}

// Decides by kind whether a value may be stored. Number takes whole numbers as well, and Integer
// takes 5.0, as WholeNumber does. Null fits no kind.
bool Fits(const SettingSpec& spec, const nlohmann::json& value) {
    switch (spec.kind) {
        case SettingSpec::Kind::Number:
            return value.is_number() && InRange(spec, value.get<double>());
        case SettingSpec::Kind::Integer: {
            auto number = WholeNumber<std::int64_t>(value);
            return number && InRange(spec, static_cast<double>(*number));
        }
        case SettingSpec::Kind::Bool:
            return value.is_boolean();
        case SettingSpec::Kind::Text:
            return value.is_string();
        case SettingSpec::Kind::TextList:
            return IsTextList(value);
        case SettingSpec::Kind::RecordList:
            return IsRecordList(value);
    }
    return false;
}

}  // namespace

SettingSpec SettingSpec::Number(std::string key, double value, double min, double max,
                                std::string help) {
    // Positional initialization: the values must stay in the order of SettingSpec's fields.
    return {std::move(key), Kind::Number, value, min, max, std::move(help)};
}

SettingSpec SettingSpec::Integer(std::string key, std::int64_t value, double min, double max,
                                 std::string help) {
    return {std::move(key), Kind::Integer, value, min, max, std::move(help)};
}

SettingSpec SettingSpec::Text(std::string key, std::string value, std::string help) {
    return Unranged(std::move(key), Kind::Text, std::move(value), std::move(help));
}

SettingSpec SettingSpec::Bool(std::string key, bool value, std::string help) {
    return Unranged(std::move(key), Kind::Bool, value, std::move(help));
}

SettingSpec SettingSpec::TextList(std::string key, std::vector<std::string> value,
                                  std::string help) {
    return Unranged(std::move(key), Kind::TextList, std::move(value), std::move(help));
}

SettingSpec SettingSpec::RecordList(std::string key, std::string help) {
    // The default is an empty array, not null, so it passes IsRecordList itself.
    return Unranged(std::move(key), Kind::RecordList, nlohmann::json::array(), std::move(help));
}

// Leaves min and max at their initial values; Fits and Allowed read them for Number and Integer
// only.
SettingSpec SettingSpec::Unranged(std::string key, Kind kind, nlohmann::json value,
                                  std::string help) {
    SettingSpec spec;
    spec.key = std::move(key);
    spec.kind = kind;
    spec.defaultValue = std::move(value);
    spec.help = std::move(help);
    return spec;
}

// Completes the sentence built by Check, so each text must read well after "must be", as in
// "volume must be a number from 0 to 1, got 3".
std::string SettingSpec::Allowed() const {
    switch (kind) {
        case Kind::Number:
            return fmt::format("a number from {} to {}", min, max);
        case Kind::Integer:
            return fmt::format("a whole number from {} to {}", min, max);
        case Kind::Bool:
            return "true or false";
        case Kind::Text:
            return "a text";
        case Kind::TextList:
            return "a list of texts";
        case Kind::RecordList:
            return "a list of objects";
    }
    return {};
}

// An empty result means the value is accepted; callers test for that instead of a separate flag.
std::string SettingSpec::Check(const nlohmann::json& value) const {
    if (Fits(*this, value)) {
        return {};
    }
    return fmt::format("{} must be {}, got {}", key, Allowed(), Shown(value));
}

void Settings::Declare(const SettingTable& table) {
    for (const SettingSpec& spec : table) {
        Declare(spec);
    }
}

void Settings::Declare(SettingSpec spec) {
    // Copied before the spec is moved, because the stored spec needs its own key for messages.
    // Declaring a key again replaces the earlier spec.
    std::string key = spec.key;
    _specs.insert_or_assign(std::move(key), std::move(spec));
}

const SettingSpec* Settings::Find(std::string_view key) const {
    auto found = _specs.find(key);
    return found == _specs.end() ? nullptr : &found->second;
}

// Without any specs there is nothing to check against and everything passes. Once one is declared,
// an unknown key is a problem, which catches misspelled names.
std::string Settings::Check(const std::string& key, const nlohmann::json& value) const {
    if (_specs.empty()) {
        return {};
    }
    const SettingSpec* spec = Find(key);
    return spec ? spec->Check(value) : fmt::format("there is no setting {}", key);
}

// Fails, with `error` filled in, only when the file can't be read or is not a JSON object. A
// single bad entry is logged and skipped, and the others still load, so true does not mean that
// every entry was taken. Keys absent from the file keep their earlier values.
bool Settings::LoadFile(const std::string& path, std::string& error) {
    JsonResult<std::string> text = JsonText::ReadFile(path);
    if (!text) {
        error = fmt::format("settings file {} {}", path, text.error);
        return false;
    }
    JsonResult<nlohmann::json> parsed = JsonText::Parse(*text);
    if (!parsed || !parsed->is_object()) {
        error = fmt::format("settings file {} is not a JSON object{}", path,
                            parsed ? "" : " (" + parsed.error + ")");
        return false;
    }
    for (auto& [key, value] : parsed->items()) {
        if (std::string problem = Check(key, value); !problem.empty()) {
            Log::Error(fmt::format("Settings file {}: {}; keeping the default", path, problem));
            continue;
        }
        _values[key] = value;
    }
    return true;
}

bool Settings::LoadFile(const std::string& path) {
    std::string error;
    if (!LoadFile(path, error)) {
        Log::Error("The " + error);
        return false;
    }
    return true;
}

// Splits at the first equals sign, so "a=b=c" gives the key "a" and the text "b=c". An empty key
// or a missing sign gives nothing.
std::optional<std::pair<std::string, nlohmann::json>> Settings::ParseAssignment(
    std::string_view assignment) {
    auto eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        return std::nullopt;
    }
    std::string text(assignment.substr(eq + 1));
    JsonResult<nlohmann::json> parsed = JsonText::Parse(text);
    // Text that parses as JSON keeps its type, so "5" becomes a number and "true" a bool; anything
    // else is kept as plain text. A quoted JSON string is also kept as typed, quotes included.
    nlohmann::json value =
        parsed && !parsed->is_string() ? std::move(*parsed) : nlohmann::json(text);
    return std::pair(std::string(assignment.substr(0, eq)), std::move(value));
}

// Stores the value only after Check accepts it; on failure the earlier value stays and `error`
// says why.
bool Settings::ApplyOverride(std::string_view assignment, std::string& error) {
    auto parsed = ParseAssignment(assignment);
    if (!parsed) {
        error = fmt::format("\"{}\" is not KEY=VALUE", assignment);
        return false;
    }
    auto& [key, value] = *parsed;
    if (std::string problem = Check(key, value); !problem.empty()) {
        error = problem;
        return false;
    }
    _values[key] = std::move(value);
    return true;
}

void Settings::Set(const std::string& key, nlohmann::json value) {
    _values[key] = std::move(value);
}

// With the assets directory "/data", "{assets}/a.json" becomes "/data/a.json".
std::string Settings::Expand(std::string text) const {
    const std::string token = "{assets}";
    for (auto pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos)) {
        text.replace(pos, token.size(), _assetsDir);
        // Steps past the inserted directory; if its name held the token itself, searching it again
        // would never end.
        pos += _assetsDir.size();
    }
    return text;
}

// A null value counts as not given, so the default applies. The pointer leads into `_values` and
// must not be kept across a change to it.
const nlohmann::json* Settings::Given(const std::string& key) const {
    auto it = _values.find(key);
    return it == _values.end() || it->is_null() ? nullptr : &*it;
}

// Reading an undeclared key is reported only when specs exist; with none declared, it quietly
// returns null.
const nlohmann::json* Settings::Default(const std::string& key) const {
    if (const SettingSpec* spec = Find(key)) {
        return &spec->defaultValue;
    }
    if (!_specs.empty()) {
        Log::Error(fmt::format("The setting {} is read but not declared; it reads as empty", key));
    }
    return nullptr;
}

nlohmann::json Settings::GetJson(const std::string& key) const {
    const nlohmann::json* found = Given(key);
    if (!found) {
        found = Default(key);
    }
    if (!found) {
        return nullptr;
    }
    // Works on a copy, so the stored value or default keeps its tokens.
    nlohmann::json value = *found;
    // A std::function, because the lambda has to call itself for nested lists and objects. Only
    // values are expanded; object keys stay as written.
    std::function<void(nlohmann::json&)> expand = [&](nlohmann::json& node) {
        if (node.is_string()) {
            node = Expand(node.get<std::string>());
        } else if (node.is_structured()) {
            for (auto& child : node) {
                expand(child);
            }
        }
    };
    expand(value);
    return value;
}

std::string Settings::GetString(const std::string& key) const {
    // Values of other kinds are returned as their JSON text, so the number 5 reads as "5".
    // Expansion applies to texts only.
    return FirstOf<std::string>(Given(key), Default(key), [&](const nlohmann::json& value) {
        return std::optional(value.is_string() ? Expand(value.get<std::string>()) : value.dump());
    });
}

double Settings::GetDouble(const std::string& key) const {
    return FirstOf<double>(Given(key), Default(key), [](const nlohmann::json& value) {
        return value.is_number() ? std::optional(value.get<double>()) : std::nullopt;
    });
}

int Settings::GetInt(const std::string& key) const {
    // A number too large for int is treated as unreadable, not cut down, so the default is tried
    // next.
    return FirstOf<int>(Given(key), Default(key), WholeNumber<int>);
}

std::int64_t Settings::GetInt64(const std::string& key) const {
    return FirstOf<std::int64_t>(Given(key), Default(key), WholeNumber<std::int64_t>);
}

bool Settings::GetBool(const std::string& key) const {
    return FirstOf<bool>(Given(key), Default(key), [](const nlohmann::json& value) {
        return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
    });
}

// A missing key is only logged, with the caller's `consequence` as explanation; the result is
// still whatever GetString finds, so callers must cope with an empty text.
std::string Settings::GetRequiredString(const std::string& key,
                                        const std::string& consequence) const {
    if (!Has(key)) {
        Log::Error(fmt::format("The settings have no \"{}\": {}", key, consequence));
    }
    return GetString(key);
}

std::vector<std::string> Settings::GetRequiredStringList(const std::string& key,
                                                         const std::string& consequence) const {
    if (!Has(key)) {
        Log::Error(fmt::format("The settings have no \"{}\": {}", key, consequence));
    }
    return GetStringList(key);
}

std::vector<std::string> Settings::GetStringList(const std::string& key) const {
    return FirstOf<std::vector<std::string>>(
        Given(key), Default(key), [&](const nlohmann::json& value) {
            // A single text gives a list of one. Items that are not texts are dropped, so ["a", 1,
            // "b"] reads as "a" and "b".
            std::vector<std::string> list;
            if (value.is_string()) {
                list.push_back(Expand(value.get<std::string>()));
            } else if (value.is_array()) {
                for (const auto& item : value) {
                    if (item.is_string()) {
                        list.push_back(Expand(item.get<std::string>()));
                    }
                }
            }
            return std::optional(std::move(list));
        });
}

}  // namespace orbitune
