#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class PlayerPrefs;
class Settings;

// What the player tunes to their own setup: volumes, the audio offset, steering and the
// picture. Kept in the preferences store under "player."-prefixed keys, which no key of
// the game uses, and checked against each value's range whenever it is read or set, so a
// hand-edited store or a bad command line cannot push a value out of its range. At the
// defaults every rule of the game runs as if the settings did not exist.
class PlayerSettings {
  public:
    enum class Kind { Number, Flag };

    struct Field {
        const char* key;  // the store key, also the name on the command line
        Kind kind;
        double defaultValue;
        double minimum;
        double maximum;
        double PlayerSettings::*value;
    };

    double musicVolume = 1.0;
    double effectsVolume = 1.0;
    // Positive when the sound is heard late: the rhythm clock runs this much behind.
    double audioOffsetMs = 0.0;
    double steeringDegreesPerScreenWidth = 540.0;
    // Arrows, A and D, a controller's d-pad and stick.
    double keyboardSteering = 1.0;  // flag
    double keyboardTurnDegreesPerSecond = 360.0;
    double fullscreen = 0.0;  // flag
    // Samples per pixel; -1 lets the renderer choose.
    double multisampling = -1.0;

    static const std::vector<Field>& Fields();
    static const Field* FindField(std::string_view key);

    bool keyboardSteeringOn() const { return keyboardSteering != 0.0; }
    bool fullscreenOn() const { return fullscreen != 0.0; }
    double audioOffsetSeconds() const { return audioOffsetMs / 1000.0; }

    // Reads every stored value; a stored value out of range or of the wrong kind is
    // logged and the default kept.
    void Load(const PlayerPrefs& prefs);
    void Save(PlayerPrefs& prefs) const;
    // Stores one value only (a value given for this run stays out of the store).
    void Save(PlayerPrefs& prefs, const Field& field) const;
    // Values given for this run (--set player.musicVolume=0.5) win over the stored ones;
    // they are checked when given, and not stored.
    void ApplyOverrides(const Settings& settings);

    // Sets one value from text ("player.musicVolume", "0.5"). Returns the error
    // ("unknown player setting ...", "... must be between ...") or nothing when set.
    std::optional<std::string> Set(std::string_view key, std::string_view text);
    // Sets a value already parsed; out of range gives the error and changes nothing.
    std::optional<std::string> Set(const Field& field, double value);

    double Get(const Field& field) const { return this->*field.value; }
};

}  // namespace orbitune
