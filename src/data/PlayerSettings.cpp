#include "data/PlayerSettings.h"

#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/io/PlayerPrefs.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace orbitune {

namespace {

using PS = PlayerSettings;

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
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

const std::vector<PS::Field>& PlayerSettings::Fields() {
    static const std::vector<Field> fields = {
        {"player.musicVolume", Kind::Number, 1.0, 0.0, 1.0, &PS::musicVolume},
        {"player.effectsVolume", Kind::Number, 1.0, 0.0, 1.0, &PS::effectsVolume},
        {"player.audioOffsetMs", Kind::Number, 0.0, -500.0, 500.0, &PS::audioOffsetMs},
        {"player.steeringDegreesPerScreenWidth", Kind::Number, 540.0, 90.0, 2160.0,
         &PS::steeringDegreesPerScreenWidth},
        {"player.keyboardSteering", Kind::Flag, 0.0, 0.0, 1.0, &PS::keyboardSteering},
        {"player.keyboardTurnDegreesPerSecond", Kind::Number, 360.0, 45.0, 1440.0,
         &PS::keyboardTurnDegreesPerSecond},
        {"player.fullscreen", Kind::Flag, 0.0, 0.0, 1.0, &PS::fullscreen},
        {"player.multisampling", Kind::Number, -1.0, -1.0, 8.0, &PS::multisampling},
    };
    return fields;
}

const PS::Field* PlayerSettings::FindField(std::string_view key) {
    for (const Field& field : Fields()) {
        if (key == field.key) {
            return &field;
        }
    }
    return nullptr;
}

std::optional<std::string> PlayerSettings::Set(const Field& field, double value) {
    if (!std::isfinite(value) || value < field.minimum || value > field.maximum) {
        return fmt::format("{} must be between {} and {}, not {}", field.key, field.minimum,
                           field.maximum, value);
    }
    if (field.kind == Kind::Flag && value != 0.0 && value != 1.0) {
        return fmt::format("{} is on or off (1 or 0), not {}", field.key, value);
    }
    this->*field.value = value;
    return std::nullopt;
}

std::optional<std::string> PlayerSettings::Set(std::string_view key, std::string_view text) {
    const Field* field = FindField(key);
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
    for (const Field& field : Fields()) {
        this->*field.value = field.defaultValue;
        if (!prefs.HasKey(field.key)) {
            continue;
        }
        const float stored = prefs.GetFloat(field.key, NAN);
        if (std::isnan(stored)) {
            Log::Warning(fmt::format("Player setting {} is not a number in the store; using {}",
                                     field.key, field.defaultValue));
            continue;
        }
        if (const auto error = Set(field, stored)) {
            Log::Warning(fmt::format("Stored {}; using {}", *error, field.defaultValue));
        }
    }
}

void PlayerSettings::Save(PlayerPrefs& prefs) const {
    for (const Field& field : Fields()) {
        Save(prefs, field);
    }
}

void PlayerSettings::Save(PlayerPrefs& prefs, const Field& field) const {
    prefs.SetFloat(field.key, static_cast<float>(this->*field.value));
}

void PlayerSettings::ApplyOverrides(const Settings& settings) {
    for (const Field& field : Fields()) {
        if (!settings.Has(field.key)) {
            continue;
        }
        const double value = field.kind == Kind::Flag
                                 ? (settings.GetBool(field.key) ? 1.0 : 0.0)
                                 : settings.GetDouble(field.key, field.defaultValue);
        if (const auto error = Set(field, value)) {
            Log::Warning(*error);
        }
    }
}

}  // namespace orbitune
