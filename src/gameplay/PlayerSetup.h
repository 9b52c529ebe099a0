#pragma once

#include "data/PlayerSettings.h"
#include "platform/Component.h"

#include <optional>
#include <string>

namespace orbitune {

class AudioSource;

// Owns the player's own settings for the session: reads them from the store (and the
// run's command-line overrides) at creation, hands each value to the part of the game it
// tunes, and stores a change the moment the player makes it. F11 and Alt+Enter flip full
// screen where the display has windows.
class PlayerSetup : public Component {
  public:
    static inline PlayerSetup* Instance = nullptr;

    // Scene-set: the song player and the shop's preview player play on the music bus.
    std::vector<AudioSource*> musicSources;

    const PlayerSettings& settings() const { return _settings; }
    // Sets, applies and stores one value; returns the error and changes nothing when the
    // value is out of its range.
    std::optional<std::string> Change(const SettingSpec& field, double value);
    // Applies every value to the mixer, the song clock, the steering and the display.
    void Apply();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void ApplyDisplay();
    bool FullscreenKeyPressed() const;

    PlayerSettings _settings;
    // The samples last handed to the display: a new render target only when they change.
    std::optional<int> _appliedSamples;
};

}  // namespace orbitune
