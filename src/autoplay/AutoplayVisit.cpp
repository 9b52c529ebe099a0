/*
 * Walks the bot from the play screen to one other screen by clicking the buttons in between, then
 * keeps frames running there. One string chooses the way: Open follows it click by click and stops
 * at the first click that fails, and HoldUntil reads it again to decide whether to tap along.
 * AddSong starts with a button of the song shop, so that shop must already be open.
 */
#include "autoplay/AutoplayVisit.h"

#include "autoplay/AutoplayClicker.h"
#include "autoplay/AutoplayWaits.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/FrameDriver.h"
#include "scene/GameScene.h"
#include "ui/CalibrationPanel.h"
#include "ui/PlayerSongImporter.h"
#include "ui/ViewController.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace orbitune {
namespace {

// A long song takes some seconds to make a level of.
constexpr std::chrono::seconds kLevelMakingLimit{600};
// The add-song pop-up's card scales in.
constexpr int kPopUpFrames = 20;
// After each beat: the player's lag, and a hand's unevenness around it.
constexpr double kTapLag = 0.040;
// Picked by the beat's index modulo five, so a run repeats exactly: taps fall due 40, 52, 31, 46
// and 28 ms after their beats, then the cycle restarts.
constexpr double kTapJitter[] = {0.0, 0.012, -0.009, 0.006, -0.012};

}  // namespace

AutoplayVisit::AutoplayVisit(Engine& engine, GameScene& scene, FrameDriver& backend,
                             const AutoplayClicker& clicker, const AutoplayWaits& waits,
                             std::string what)
    : _engine(engine),
      _scene(scene),
      _backend(backend),
      _clicker(clicker),
      _waits(waits),
      _what(std::move(what)) {}

bool AutoplayVisit::Open() const {
    // Matching by prefix sends "calibration-taps" this way too; the calibration is reached through
    // the settings.
    if (_what.starts_with("settings") || _what.starts_with("calibration")) {
        return OpenSettings();
    }
    if (_what == "songs") {
        return _clicker.Click("PlayScreen/Content/Music_Button");
    }
    // Whatever word is left goes to the ball shop, and only "diamonds" needs the second click.
    return _clicker.Click("PlayScreen/Content/Skins_Button") &&
           (_what != "diamonds" || _clicker.Click("BallShopScreen/Content/Diamonds_Button"));
}

bool AutoplayVisit::OpenSettings() const {
    if (!_clicker.Click("PlayScreen/Content/Settings_Button")) {
        return false;
    }
    if (_what == "settings") {
        return true;
    }
    return _clicker.Click("SettingsPopUp/Content/Card/Rows/Calibrate/Calibrate_Button") &&
           (_what == "calibration" ||
            _clicker.Click("CalibrationPopUp/Content/Card/Ready/Start_Button"));
}

bool AutoplayVisit::AddSong(const std::string& file) const {
    if (!_clicker.Click("SongsShopScreen/Content/AddSong_Button")) {
        return false;
    }
    _backend.RunFrames(kPopUpFrames);
    std::optional<PlayerSongImporter::Outcome> outcome;
    // The listener writes to a local variable, so it must be removed before every return. It is
    // added before the file is dropped so that an import that finishes at once is still seen.
    const ListenerId listener = _scene.songImporter->onFinished.AddListener(
        [&outcome](const PlayerSongImporter::Outcome& finished) { outcome = finished; });
    _engine.onFileDropped.Invoke(file);
    // The level is made on a thread of its own.
    _waits.InRealTime([&] { return outcome.has_value(); }, kLevelMakingLimit);
    _scene.songImporter->onFinished.RemoveListener(listener);
    if (!outcome) {
        std::fprintf(stderr, "orbitune: no level was made from %s in time\n", file.c_str());
        return false;
    }
    std::fprintf(outcome->added ? stdout : stderr, "orbitune: %s\n", outcome->message.c_str());
    return outcome->added;
}

void AutoplayVisit::HoldUntil(std::optional<std::int64_t> until) const {
    // `until` is a total, not a length: with 480 frames already run, 500 holds for 20 more.
    while (until && _backend.framesRun() < *until) {
        if (_what == "calibration-taps") {
            TapAlongCalibration();
        }
        if (!_backend.RunFrame()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void AutoplayVisit::TapAlongCalibration() const {
    ViewController* view = _scene.view;
    auto* panel = view ? view->GetPopUp<CalibrationPanel>(PopUp::CalibrationPopUp) : nullptr;
    if (!panel || panel->stage() != CalibrationPanel::Stage::Collecting) {
        return;
    }
    // The next frame reads the track a frame on: tap in the frame that reaches the target.
    const double next = panel->clickTrack()->time() + _backend.frameSeconds();
    const std::vector<double>& beats = panel->beats();
    // The number of taps the panel holds is the index of the next beat to answer. With beats[1] at
    // 1.0 s the target is 1.052 s: a frame that will read 1.050 passes without a tap, one that
    // will read 1.067 taps.
    const size_t tapped = panel->taps().size();
    if (tapped < beats.size()) {
        const double target = beats[tapped] + kTapLag + kTapJitter[tapped % std::size(kTapJitter)];
        if (next >= target) {
            _backend.TapKey(KeyCode::Space);
        }
    }
}

}  // namespace orbitune
