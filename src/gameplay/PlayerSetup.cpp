/*
 * Loads the player's settings and hands them to the audio device, the song manager and the ball
 * controller. Awake only fills the settings; Start pushes them out, and Change does so again after
 * each accepted edit. Apply skips a receiver that does not exist, so it can be repeated at any
 * time.
 */
#include "gameplay/PlayerSetup.h"

#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/PlayerPrefs.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"

namespace orbitune {

void PlayerSetup::Awake() {
    if (!ClaimSingleInstance(Instance, this)) {
        return;
    }
    if (const PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        _settings.Load(*prefs);
    }
    // Applied after the stored preferences, so an override wins over a saved value.
    if (const Settings* overrides = engine().Get<Settings>()) {
        _settings.ApplyOverrides(*overrides);
    }
}

// After every manager has claimed its instance.
void PlayerSetup::Start() {
    Apply();
}

void PlayerSetup::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

void PlayerSetup::Apply() {
    for (AudioSource* source : musicSources) {
        if (source) {
            source->SetBus(AudioBus::Music);
        }
    }
    if (AudioDevice* device = engine().Get<AudioDevice>()) {
        device->SetBusVolume(AudioBus::Music, static_cast<float>(_settings.musicVolume));
        device->SetBusVolume(AudioBus::Effects, static_cast<float>(_settings.effectsVolume));
    }
    // These are copies: a later edit of the settings reaches the song and the ball only through
    // another Apply.
    if (SongManager* song = SongManager::Instance) {
        song->audioOffsetSeconds = _settings.audioOffsetSeconds();
    }
    if (Player* player = Player::Instance) {
        player->degreesPerScreenWidth = static_cast<float>(_settings.steeringDegreesPerScreenWidth);
        player->keyboardSteering = _settings.keyboardSteeringOn();
        player->keyboardDegreesPerSecond =
            static_cast<float>(_settings.keyboardTurnDegreesPerSecond);
    }
}

std::optional<std::string> PlayerSetup::Change(const PlayerSettings::Field& field, double value) {
    // A refused value returns its error before anything is saved or applied.
    if (auto error = _settings.Set(field, value)) {
        return error;
    }
    // Without preferences the change still takes effect, but is not stored.
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        _settings.Save(*prefs);
    }
    Apply();
    return std::nullopt;
}

}  // namespace orbitune
