/*
 * Holds the player's values as numbers by key and keeps them within the ranges of the settings
 * table. The constructor fills in the defaults, Load replaces them from the preferences store, and
 * ApplyOverrides lays the run's own values on top; it has to come after Load, which resets every
 * field. Values from text, from the store and from the run all end in the same Set, which on
 * refusal returns an error text and leaves the old value alone.
 */
#include "data/PlayerSettings.h"

#include "data/SettingKeys.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/io/PlayerPrefs.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace orbitune {

namespace {

std::optional<double> ParseNumber(std::string_view text) {
    if (text == "true" || text == "on") {
        return 1.0;
    }
    if (text == "false" || text == "off") {
        return 0.0;
    }
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", and it stops at the first character it cannot use, so
    // "0.5x" gives 0.5 with ptr short of the end. Both cases are refused here, and so is empty
    // text.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool IsFlag(const SettingSpec& field) {
    return field.kind == SettingSpec::Kind::Bool;
}

}  // namespace

PlayerSettings::PlayerSettings() {
    for (const SettingSpec* field : Fields()) {
        _values.emplace(field->key, DefaultOf(*field));
    }
}

const std::vector<const SettingSpec*>& PlayerSettings::Fields() {
    static const std::vector<const SettingSpec*> fields = [] {
        std::vector<const SettingSpec*> found;
        for (const SettingSpec& spec : SettingKeys::Table()) {
            if (spec.key.starts_with("player.")) {
                // The list points at the table's own entries, so they have to outlive it.
                found.push_back(&spec);
            }
        }
        return found;
    }();
    return fields;
}

const SettingSpec* PlayerSettings::FindField(std::string_view key) {
    for (const SettingSpec* field : Fields()) {
        if (key == field->key) {
            return field;
        }
    }
    return nullptr;
}

double PlayerSettings::DefaultOf(const SettingSpec& field) {
    const nlohmann::json& value = field.defaultValue;
    if (value.is_boolean()) {
        return value.get<bool>() ? 1.0 : 0.0;
    }
    return value.is_number() ? value.get<double>() : 0.0;
}

double PlayerSettings::Get(std::string_view key) const {
    auto found = _values.find(key);
    // An unknown key reads as 0, so a misspelled flag looks like one that is off.
    return found == _values.end() ? 0.0 : found->second;
}

double PlayerSettings::Get(const SettingSpec& field) const {
    return Get(field.key);
}

double PlayerSettings::audioOffsetSeconds() const {
    return Get(SettingKeys::PlayerAudioOffsetMs) / 1000.0;
}

std::optional<std::string> PlayerSettings::Set(const SettingSpec& field, double value) {
    // NaN compares false with both bounds and would slip through the range test, hence the
    // separate finite test.
    if (!std::isfinite(value) || value < field.min || value > field.max) {
        return fmt::format("{} must be between {} and {}, not {}", field.key, field.min, field.max,
                           value);
    }
    if (IsFlag(field) && value != 0.0 && value != 1.0) {
        return fmt::format("{} is on or off (1 or 0), not {}", field.key, value);
    }
    _values[field.key] = value;
    return std::nullopt;
}

std::optional<std::string> PlayerSettings::Set(std::string_view key, std::string_view text) {
    const SettingSpec* field = FindField(key);
    if (!field) {
        return fmt::format("unknown player setting \"{}\"", key);
    }
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
        return fmt::format("{} must be a number, not \"{}\"", field->key, text);
    }
    return Set(*field, *value);
}

void PlayerSettings::Load(const PlayerPrefs& prefs) {
    for (const SettingSpec* field : Fields()) {
        const double byDefault = DefaultOf(*field);
        // Reset first, so a missing or refused value ends at the default and not at what an
        // earlier Load or Set left behind.
        _values[field->key] = byDefault;
        if (!prefs.HasKey(field->key)) {
            continue;
        }
        // No valid setting is NaN, so this fallback cannot be mistaken for a stored value such as
        // 0.
        const float stored = prefs.GetFloat(field->key, NAN);
        if (std::isnan(stored)) {
            Log::Warning(fmt::format("Player setting {} is not a number in the store; using {}",
                                     field->key, byDefault));
            continue;
        }
        if (const auto error = Set(*field, stored)) {
            Log::Warning(fmt::format("Stored {}; using {}", *error, byDefault));
        }
    }
}

void PlayerSettings::Save(PlayerPrefs& prefs) const {
    for (const SettingSpec* field : Fields()) {
        Save(prefs, *field);
    }
}

void PlayerSettings::Save(PlayerPrefs& prefs, const SettingSpec& field) const {
    prefs.SetFloat(field.key, static_cast<float>(Get(field)));
}

void PlayerSettings::ApplyOverrides(const Settings& settings) {
    for (const SettingSpec* field : Fields()) {
        if (!settings.Has(field->key)) {
            continue;
        }
        const double value = IsFlag(*field) ? (settings.GetBool(field->key) ? 1.0 : 0.0)
                                            : settings.GetDouble(field->key);
        // A refused override is only logged; the value held before it stays in force.
        if (const auto error = Set(*field, value)) {
            Log::Warning(*error);
        }
    }
}

}  // namespace orbitune
