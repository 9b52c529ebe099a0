/*
 * Measures how far the player's taps lie from the beats of a click track and offers the result as
 * the audio offset setting. The stage drives everything: a start loads the beats and the clip on
 * first use, playing moves to collecting, and only then does the per-frame update record taps.
 * When the track ends, the estimator compares beats with taps and the result stage shows the
 * outcome or a reason for having none. Applying a valid estimate writes the setting and returns to
 * the settings pop-up. Opening or closing the panel drops the taps and the estimate, but keeps a
 * loaded clip.
 */
#include "ui/CalibrationPanel.h"

#include "data/PlayerSettings.h"
#include "data/Screens.h"
#include "data/SettingKeys.h"
#include "gameplay/PlayerSetup.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/media/AudioDecoder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/SettingsPanel.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace orbitune {

namespace {

// After the last beat, the track's tail: a tap this late still belongs to the last beat.
constexpr double kTailSeconds = 1.0;

std::filesystem::path AssetPath(const Engine& engine, const std::string& file) {
    const Settings* settings = engine.Get<Settings>();
    return std::filesystem::path(settings ? settings->assetsDir() : std::string()) / file;
}

// Rounds to whole milliseconds before choosing the sign: 12.6 gives "+13 ms", -3.2 gives "-3 ms",
// and 0.4 gives "0 ms" without a plus.
std::string SignedMs(double ms) {
    const long rounded = std::lround(ms);
    return rounded > 0 ? fmt::format("+{} ms", rounded) : fmt::format("{} ms", rounded);
}

}  // namespace

void CalibrationPanel::Awake() {
    _source = gameObject().AddComponent<AudioSource>();
    _source->SetBus(AudioBus::Music);
}

void CalibrationPanel::TogglePanel(bool status) {
    UIPopUp::TogglePanel(status);
    // A load still under way is stopped, or it would start the track after the panel has closed.
    if (_loading) {
        StopCoroutine(_loading);
        _loading = {};
    }
    StopTrack();
    _taps.clear();
    _estimate = {};
    ShowStage(Stage::Ready);
}

void CalibrationPanel::StartTaps() {
    StopTrack();
    _taps.clear();
    _estimate = {};
    // The clip is set only after the beats were loaded, so having a clip means the beats are there
    // too and a repeated run can play at once.
    if (_clip) {
        Play();
        return;
    }
    ShowStage(Stage::Loading);
    _loading = StartCoroutine(LoadAndPlay());
}

Routine CalibrationPanel::LoadAndPlay() {
    std::string error;
    // The beats come first because Update and TrackIsOver take the first and last beat without
    // checking for an empty list.
    if (!LoadBeats(error)) {
        ShowFailure(error);
        co_return;
    }
    const std::filesystem::path file = AssetPath(engine(), clickTrackFile);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        bytes.clear();
    }
    // A file that could not be opened and one with no content both end here.
    if (bytes.empty()) {
        ShowFailure("cannot read the click track " + file.string());
        co_return;
    }
    AudioDecoder* decoder = engine().Get<AudioDecoder>();
    if (!decoder) {
        // The fallback decoder is a member, not a local, and is made once, so later loads use it
        // again.
        if (!_ownDecoder) {
            _ownDecoder = std::make_shared<AudioDecoder>();
        }
        decoder = _ownDecoder.get();
    }
    DecodeResult decoded =
        co_await decoder->DecodeMp3Async(std::move(bytes), engine().dispatcher(), file.string());
    _loading = {};
    if (!decoded.ok()) {
        ShowFailure(decoded.error);
        co_return;
    }
    _clip = decoded.clip;
    Play();
}

bool CalibrationPanel::LoadBeats(std::string& error) {
    const std::filesystem::path file = AssetPath(engine(), beatsFile);
    JsonResult<nlohmann::json> parsed = JsonText::ParseFile(file);
    if (!parsed) {
        error = parsed.error;
        return false;
    }
    // A root that is not an object, or has no "beats", gives null and ends in the same error as a
    // bad list.
    const nlohmann::json* beats =
        parsed->is_object() && parsed->contains("beats") ? &(*parsed)["beats"] : nullptr;
    std::vector<double> times;
    if (beats && beats->is_array()) {
        for (const nlohmann::json& beat : *beats) {
            // One bad entry rejects the whole list: 0.5, 1.0, 1.0 fails at the third entry because
            // equal times do not rise. Clearing the list is what signals the failure below.
            if (!beat.is_number() || (!times.empty() && beat.get<double>() <= times.back())) {
                times.clear();
                break;
            }
            times.push_back(beat.get<double>());
        }
    }
    if (times.empty()) {
        error = file.string() + ": \"beats\" must be a list of rising times in seconds";
        return false;
    }
    _beats = std::move(times);
    return true;
}

void CalibrationPanel::Play() {
    _source->SetClip(_clip);
    _source->Play();
    ShowStage(Stage::Collecting);
}

void CalibrationPanel::Update() {
    if (_stage != Stage::Collecting) {
        return;
    }
    if (TappedThisFrame()) {
        // The count-in only sets the tempo: taps before the first beat's half period.
        const double period = _beats.size() > 1 ? _beats[1] - _beats[0] : 1.0;
        const double at = _source->time();
        // With beats at 2.0 and 2.5 the period is 0.5, so taps count from 1.75 on and one at 1.7
        // is ignored. A single beat uses a period of 1 second.
        if (at >= _beats.front() - period / 2.0) {
            _taps.push_back(at);
        }
    }
    if (tapCountText) {
        tapCountText->text = fmt::format("{} / {}", _taps.size(), _beats.size());
    }
    // Checked after the tap is recorded, so a tap in the closing frame still counts.
    if (TrackIsOver()) {
        FinishTaps();
    }
}

bool CalibrationPanel::TappedThisFrame() const {
    if (input().GetKeyDown(KeyCode::Space) || input().GetKeyDown(KeyCode::Return)) {
        return true;
    }
    // Keys count wherever the pointer is, but a click must land on the tap pad, so pressing
    // another button is not taken as a tap.
    if (!input().GetMouseButtonDown(0) || !tapPad) {
        return false;
    }
    return tapPad->ViewportRect().Contains(input().mousePositionViewport());
}

bool CalibrationPanel::TrackIsOver() const {
    // The track may stop before the tail has passed, which also ends the run. With a last beat at
    // 30.0 and the track still playing, it ends once the time passes 31.0.
    return !_source->isPlaying() || _source->time() > _beats.back() + kTailSeconds;
}

void CalibrationPanel::FinishTaps() {
    // Outside collecting there is nothing to measure, so a second call leaves the result as it
    // stands.
    if (_stage != Stage::Collecting) {
        return;
    }
    StopTrack();
    _estimate = OffsetEstimator::Measure(_beats, _taps);
    if (_estimate.valid) {
        Log::Info(fmt::format("Calibration: {} taps give an offset of {:.1f} ms (spread {:.1f} ms)",
                              _taps.size(), _estimate.offsetMs, _estimate.spreadMs));
    } else {
        Log::Info("Calibration: no estimate, " + _estimate.reason);
    }
    ShowResult();
}

void CalibrationPanel::ShowResult() {
    ShowStage(Stage::Result);
    if (applyButton) {
        applyButton->SetActive(_estimate.valid);
    }
    if (resultText) {
        resultText->text = _estimate.valid ? SignedMs(_estimate.offsetMs) : "NO RESULT";
    }
    if (detailText) {
        detailText->text =
            _estimate.valid
                ? fmt::format("spread {:.0f} ms, {} taps used, {} dropped", _estimate.spreadMs,
                              _estimate.tapsUsed, _estimate.tapsDropped)
                : _estimate.reason;
    }
}

// The exact cause goes to the log, while the player sees a general sentence in the result stage.
void CalibrationPanel::ShowFailure(const std::string& reason) {
    Log::Error("Calibration: " + reason);
    _estimate = {};
    _estimate.reason = "the click track could not be loaded";
    ShowResult();
}

void CalibrationPanel::ApplyEstimate() {
    const SettingSpec* field = PlayerSettings::FindField(SettingKeys::PlayerAudioOffsetMs);
    PlayerSetup* setup = PlayerSetup::Instance;
    if (!_estimate.valid || !field || !setup) {
        return;
    }
    // Rounded in the same way as the displayed value, so a result shown as "+13 ms" is stored as
    // 13.
    const double offset = std::round(_estimate.offsetMs);
    if (auto error = setup->Change(*field, offset)) {
        // An estimate beyond the setting's range: the player's setup is not one the game
        // can make up for, and nothing is changed.
        Log::Warning("Calibration: " + *error);
        // Marking the estimate invalid makes ShowResult hide the apply button and show the reason
        // in place of the spread.
        _estimate.valid = false;
        _estimate.reason = "the offset is beyond what the game can make up for";
        ShowResult();
        return;
    }
    Log::Info("Calibration: audio offset set to " + SignedMs(offset));
    Close();
}

void CalibrationPanel::Close() {
    TogglePanel(false);
    SettingsPanel::ShowOver(PopUp::SettingsPopUp, true);
}

void CalibrationPanel::ShowStage(Stage stage) {
    _stage = stage;
    if (readyGroup) {
        readyGroup->SetActive(stage == Stage::Ready);
    }
    if (collectingGroup) {
        // Loading and collecting share one group, so the screen does not switch when the track
        // starts.
        collectingGroup->SetActive(stage == Stage::Loading || stage == Stage::Collecting);
    }
    if (resultGroup) {
        resultGroup->SetActive(stage == Stage::Result);
    }
    // Update writes the count only while collecting, so the last run's count would otherwise stay
    // visible during loading.
    if (tapCountText && stage == Stage::Loading) {
        tapCountText->text = "";
    }
}

void CalibrationPanel::StopTrack() {
    if (_source && _source->isPlaying()) {
        _source->Stop();
    }
}

void CalibrationPanel::RemapReferences(const CloneMap& map) {
    UIPopUp::RemapReferences(map);
    readyGroup = map.Remap(readyGroup);
    collectingGroup = map.Remap(collectingGroup);
    resultGroup = map.Remap(resultGroup);
    tapCountText = map.Remap(tapCountText);
    resultText = map.Remap(resultText);
    detailText = map.Remap(detailText);
    applyButton = map.Remap(applyButton);
    tapPad = map.Remap(tapPad);
}

}  // namespace orbitune
