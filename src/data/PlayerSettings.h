#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class PlayerPrefs;
class Settings;
struct SettingSpec;

// What the player tunes to their own setup: volumes, the audio offset, steering and the
// picture: the settings table's "player." entries (SettingKeys), with their defaults and
// ranges. Kept in the preferences store under those keys, which no key of the game uses,
// and checked against each value's range whenever it is read or set, so a hand-edited
// store or a bad command line cannot push a value out of its range. At the defaults every
// rule of the game runs as if the settings did not exist. A flag holds 1 or 0.
class PlayerSettings {
  public:
    // Every value at its default.
    PlayerSettings();

    // The player's settings, in the table's order.
    static const std::vector<const SettingSpec*>& Fields();
    static const SettingSpec* FindField(std::string_view key);
    // A field's default as a number (a flag's as 1 or 0).
    static double DefaultOf(const SettingSpec& field);

    double Get(std::string_view key) const;
    double Get(const SettingSpec& field) const;
    bool On(std::string_view key) const { return Get(key) != 0.0; }
    // Positive when the sound is heard late: the rhythm clock runs this much behind.
    double audioOffsetSeconds() const;

    // Reads every stored value; a stored value out of range or of the wrong kind is
    // logged and the default kept.
    void Load(const PlayerPrefs& prefs);
    void Save(PlayerPrefs& prefs) const;
    // Stores one value only (a value given for this run stays out of the store).
    void Save(PlayerPrefs& prefs, const SettingSpec& field) const;
    // Values given for this run (--set player.musicVolume=0.5) win over the stored ones;
    // they are checked when given, and not stored.
    void ApplyOverrides(const Settings& settings);

    // Sets one value from text ("player.musicVolume", "0.5"). Returns the error
    // ("unknown player setting ...", "... must be between ...") or nothing when set.
    std::optional<std::string> Set(std::string_view key, std::string_view text);
    // Sets a value already parsed; out of range gives the error and changes nothing.
    std::optional<std::string> Set(const SettingSpec& field, double value);

    bool operator==(const PlayerSettings&) const = default;

  private:
    std::map<std::string, double, std::less<>> _values;
};

}  // namespace orbitune
