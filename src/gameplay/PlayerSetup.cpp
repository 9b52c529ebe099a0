/*
 * Carries the player's settings from the store to the audio buses, song clock, steering and
 * display. Awake loads them, Start applies them, and each later change goes through Change, which
 * validates, saves and then applies. Apply hands over the full set every time and skips targets
 * that are absent, so it can be repeated freely; ApplyDisplay compares first, so that unchanged
 * display values are not sent again.
 */
#include "gameplay/PlayerSetup.h"

#include "data/SettingKeys.h"
#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "platform/Display.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/io/PlayerPrefs.h"

namespace orbitune {

void PlayerSetup::Awake() {
    if (!ClaimSingleInstance(Instance, this)) {
        return;
    }
    // Stored values go in first so that the run's overrides, applied after them, win.
    if (const PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        _settings.Load(*prefs);
    }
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
        device->SetBusVolume(AudioBus::Music,
                             static_cast<float>(_settings.Get(SettingKeys::PlayerMusicVolume)));
        device->SetBusVolume(AudioBus::Effects,
                             static_cast<float>(_settings.Get(SettingKeys::PlayerEffectsVolume)));
    }
    if (SongManager* song = SongManager::Instance) {
        song->audioOffsetSeconds = _settings.audioOffsetSeconds();
    }
    if (Player* player = Player::Instance) {
        player->degreesPerScreenWidth =
            static_cast<float>(_settings.Get(SettingKeys::PlayerSteering));
        player->keyboardSteering = _settings.On(SettingKeys::PlayerKeyboardSteering);
        player->keyboardDegreesPerSecond =
            static_cast<float>(_settings.Get(SettingKeys::PlayerKeyboardTurnSpeed));
    }
    ApplyDisplay();
}

void PlayerSetup::ApplyDisplay() {
    Display* display = engine().Get<Display>();
    if (!display) {
        return;
    }
    const bool fullscreen = _settings.On(SettingKeys::PlayerFullscreen);
    // Switches only on a real difference, since Apply also runs for changes that have nothing to
    // do with the display.
    if (display->offersFullscreen() && display->fullscreen() != fullscreen) {
        display->SetFullscreen(fullscreen);
    }
    // Left to the renderer, the run's own setting (settings file, --set) decides.
    int samples = static_cast<int>(_settings.Get(SettingKeys::PlayerMultisampling));
    // A negative value means the player left the choice open. If the engine has no Settings
    // either, the negative number itself is passed to the display.
    if (samples < 0) {
        const Settings* run = engine().Get<Settings>();
        samples = run ? run->GetInt(SettingKeys::Multisampling) : samples;
    }
    // The optional starts empty and so differs from any number, which makes the first call always
    // reach the display.
    if (_appliedSamples != samples) {
        display->SetMultisampling(samples);
        _appliedSamples = samples;
    }
}

void PlayerSetup::Update() {
    if (!FullscreenKeyPressed()) {
        return;
    }
    const Display* display = engine().Get<Display>();
    if (!display || !display->offersFullscreen()) {
        return;
    }
    const SettingSpec* field = PlayerSettings::FindField(SettingKeys::PlayerFullscreen);
    // The new value is the opposite of what the display shows now, not of the stored setting.
    // Going through Change also saves it.
    Change(*field, display->fullscreen() ? 0.0 : 1.0);
}

bool PlayerSetup::FullscreenKeyPressed() const {
    // F11 and Return must go down in this frame, so holding them flips once; Alt only has to be
    // held.
    return input().GetKeyDown(KeyCode::F11) ||
           (input().GetKey(KeyCode::Alt) && input().GetKeyDown(KeyCode::Return));
}

std::optional<std::string> PlayerSetup::Change(const SettingSpec& field, double value) {
    // A rejected value leaves here before the store or any target is touched.
    if (auto error = _settings.Set(field, value)) {
        return error;
    }
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        // Passes just the changed field, so overrides given for this run on other fields are not
        // saved along with it. Without a store the change still applies for the session.
        _settings.Save(*prefs, field);
    }
    Apply();
    return std::nullopt;
}

}  // namespace orbitune
