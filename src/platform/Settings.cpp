/*
 * Keeps named JSON values merged from files, command-line assignments and code, and hands them out
 * through typed reads with fallbacks. LoadFile and ApplyOverride pass values through Check before
 * storing them, while Set writes straight to the shared value object. Declarations need to be in
 * place before loading, because values already stored are not checked again. Text is stored with
 * its {assets} token intact and expanded on reading, so the assets folder can be set after the
 * files are loaded. The getters test the stored kind themselves, since Set or undeclared settings
 * can leave any kind under a key.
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

// Renders a refused value for an error message. The replace handler matters because the default
// one throws on invalid UTF-8, which would turn a report into an exception. Text over 80 bytes
// becomes its first 80 plus the dots, 83 in all.
std::string Shown(const nlohmann::json& value) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Shortened in place: GCC 12 at -O3 warns (array-bounds) on substr(...) + "...".
    if (text.size() > 80) {
        text.resize(80);
        text.append("...");
    }
    return text;
}

std::string RangeText(const SettingSpec& spec) {
    return fmt::format("from {} to {}", spec.min, spec.max);
}

// A lone text counts as a list of one, matching how GetStringList reads it. An empty array passes
// too.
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

// all_of is true for an empty range, so an empty array is accepted.
bool IsRecordList(const nlohmann::json& value) {
    return value.is_array() && std::all_of(value.begin(), value.end(),
                                           [](const auto& item) { return item.is_object(); });
}

// The value as a whole number of type T, when it is one and fits.
template <class T>
std::optional<T> WholeNumber(const nlohmann::json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    // Unsigned values are handled first because is_number_integer is also true for them, and
    // reading one above 2^63 - 1 as int64 would wrap to a negative number.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        return std::in_range<T>(number) ? std::optional<T>(static_cast<T>(number)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        return std::in_range<T>(number) ? std::optional<T>(static_cast<T>(number)) : std::nullopt;
    }
    // What is left is a floating-point value: 3.0 gives 3, while 2.5 fails the trunc test. For a
    // 32-bit int the accepted range runs from -2^31 up to but not including 2^31. The negated test
    // also refuses NaN, and the range check keeps the cast below defined. T must be signed: with a
    // min() of 0 no double would pass.
    double number = value.get<double>();
    // The bounds as doubles: the top one is exclusive, since max() rounds up to 2^63.
    if (!(number >= static_cast<double>(std::numeric_limits<T>::min()) &&
          number < -static_cast<double>(std::numeric_limits<T>::min())) ||
        std::trunc(number) != number) {
        return std::nullopt;
    }
    return static_cast<T>(number);
}

}  // namespace

void Settings::Declare(const std::string& key, SettingSpec spec) {
    _specs.insert_or_assign(key, spec);
}

std::string Settings::Check(const std::string& key, const nlohmann::json& value) const {
    if (_specs.empty()) {
        return {};
    }
    auto found = _specs.find(key);
    if (found == _specs.end()) {
        return fmt::format("there is no setting {}", key);
    }
    const SettingSpec& spec = found->second;
    switch (spec.kind) {
        case SettingSpec::Kind::Number:
            // Negated comparisons refuse NaN as well, since it compares false with everything.
            // Both bounds are included: for 0 to 1, the value 1 passes and 1.5 is reported.
            if (!value.is_number() || !(value.get<double>() >= spec.min) ||
                !(value.get<double>() <= spec.max)) {
                return fmt::format("{} must be a number {}, got {}", key, RangeText(spec),
                                   Shown(value));
            }
            return {};
        case SettingSpec::Kind::Integer: {
            // Takes 5 and 5.0 alike, since WholeNumber looks at the value rather than at how it
            // was written.
            auto number = WholeNumber<std::int64_t>(value);
            if (!number || static_cast<double>(*number) < spec.min ||
                static_cast<double>(*number) > spec.max) {
                return fmt::format("{} must be a whole number {}, got {}", key, RangeText(spec),
                                   Shown(value));
            }
            return {};
        }
        case SettingSpec::Kind::Bool:
            return value.is_boolean()
                       ? ""
                       : fmt::format("{} must be true or false, got {}", key, Shown(value));
        case SettingSpec::Kind::Text:
            return value.is_string() ? ""
                                     : fmt::format("{} must be a text, got {}", key, Shown(value));
        case SettingSpec::Kind::TextList:
            return IsTextList(value)
                       ? ""
                       : fmt::format("{} must be a list of texts, got {}", key, Shown(value));
        case SettingSpec::Kind::RecordList:
            return IsRecordList(value)
                       ? ""
                       : fmt::format("{} must be a list of objects, got {}", key, Shown(value));
    }
    return {};
}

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
    // Entries stand alone: a refused one is skipped while the others still go in, and whatever its
    // key held before stays. A later file replaces a list or object whole instead of merging into
    // it.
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

bool Settings::ApplyOverride(std::string_view assignment, std::string& error) {
    // Splitting at the first '=' lets the value contain more of them: a=b=c sets a to b=c.
    auto eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        error = fmt::format("\"{}\" is not KEY=VALUE", assignment);
        return false;
    }
    std::string key(assignment.substr(0, eq));
    std::string text(assignment.substr(eq + 1));
    // Numbers, booleans and lists are stored as parsed, so volume=0.5 holds the number 0.5. Text
    // that does not parse is stored as typed, so plain words need no quotes.
    JsonResult<nlohmann::json> parsed = JsonText::Parse(text);
    nlohmann::json value =
        parsed && !parsed->is_string() ? std::move(*parsed) : nlohmann::json(text);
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

std::string Settings::Expand(std::string text) const {
    const std::string token = "{assets}";
    // The search resumes behind the inserted folder name. Without that step, a folder name
    // containing the token would be expanded again without end. With the folder /data,
    // {assets}/a.png becomes /data/a.png and the search goes on at position 5.
    for (auto pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos)) {
        text.replace(pos, token.size(), _assetsDir);
        pos += _assetsDir.size();
    }
    return text;
}

nlohmann::json Settings::GetJson(const std::string& key) const {
    auto it = _values.find(key);
    if (it == _values.end()) {
        return nullptr;
    }
    // Works on a copy, so the stored value keeps its token and a later change of the assets folder
    // still takes effect.
    nlohmann::json value = *it;
    // A std::function because the lambda has to call itself by name to reach nested lists and
    // objects. Object keys are left unexpanded.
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

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = _values.find(key);
    if (it == _values.end()) {
        return fallback;
    }
    if (it->is_string()) {
        return Expand(it->get<std::string>());
    }
    // Other kinds come back as compact JSON, such as 5 or [1,2], without token expansion; a stored
    // null counts as absent.
    return it->is_null() ? fallback : it->dump();
}

double Settings::GetDouble(const std::string& key, double fallback) const {
    auto it = _values.find(key);
    if (it != _values.end() && it->is_number()) {
        return it->get<double>();
    }
    return fallback;
}

int Settings::GetInt(const std::string& key, int fallback) const {
    auto it = _values.find(key);
    if (it == _values.end()) {
        return fallback;
    }
    // No rounding or clamping: 7.0 reads as 7, but 7.5 and 3000000000 give the fallback.
    return WholeNumber<int>(*it).value_or(fallback);
}

std::int64_t Settings::GetInt64(const std::string& key, std::int64_t fallback) const {
    auto it = _values.find(key);
    if (it == _values.end()) {
        return fallback;
    }
    return WholeNumber<std::int64_t>(*it).value_or(fallback);
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    auto it = _values.find(key);
    // The number 1 or the text "true" is not converted and gives the fallback.
    if (it != _values.end() && it->is_boolean()) {
        return it->get<bool>();
    }
    return fallback;
}

std::string Settings::GetRequiredString(const std::string& key,
                                        const std::string& consequence) const {
    // Tests presence, not kind: a key holding null is not logged, yet GetString still returns its
    // default fallback.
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
    std::vector<std::string> list;
    auto it = _values.find(key);
    if (it == _values.end()) {
        return list;
    }
    if (it->is_string()) {
        list.push_back(Expand(it->get<std::string>()));
        return list;
    }
    if (it->is_array()) {
        for (const auto& item : *it) {
            // Items that are not texts are dropped, so the result can be shorter than the array.
            if (item.is_string()) {
                list.push_back(Expand(item.get<std::string>()));
            }
        }
    }
    return list;
}

}  // namespace orbitune
