/*
 * Drives the settings and calibration pop-ups through their buttons and keys in a game built with
 * a packed 30 s song. A test opens the settings from the play screen or the pause panel, clicks,
 * and compares the text in the row with the value in the store and with the object that uses it.
 * Calibration is reached from the settings, and its taps are timed against the click track's own
 * clock. Frames have to run between a key press or a change and its check, since keys are read and
 * the store commits as frames pass.
 */
#include "data/PlayerSettings.h"
#include "platform/AudioSource.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/ui/Text.h"
#include "ui/CalibrationPanel.h"
#include "ui/FlowScene.h"
#include "ui/PausePanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace orbitune::testing {
namespace {

constexpr const char* kRows = "SettingsPopUp/Content/Card/Rows/";
constexpr const char* kCalibration = "CalibrationPopUp/Content/Card/";

// A desktop window's display as the settings see it: full screen on request, up to 4
// samples per pixel.
class RecordingDisplay : public Display {
  public:
    bool offersFullscreen() const override { return true; }
    bool fullscreen() const override { return isFullscreen; }
    void SetFullscreen(bool on) override { isFullscreen = on; }
    // Caps the choices offered: with 4 the row has no step above 4x.
    int maxMultisampling() const override { return 4; }
    void SetMultisampling(int requested) override { samples = requested; }

    bool isFullscreen = false;
    // Starts at -1, which is no sample count, so a later 4 can have come only from
    // SetMultisampling.
    int samples = -1;
};

class SettingsPopUpTest : public FlowFixture {
  protected:
    // Without a display none is provided here, and the full screen and multisampling rows stay
    // hidden. A display passed in is in place before the frames below run.
    FlowScene& BuildGame(Display* display = nullptr) {
        FlowScene& scene = BuildWithPackedSong(30.0);
        if (display) {
            scene.engine().Provide<Display>(display);
        }
        scene.RunFrames(2);
        EXPECT_TRUE(scene.RunUntilShown(Screen::PlayScreen));
        // The free ball offer lies over the play screen and would block the presses meant for it.
        scene.CloseFreeBallOffer();
        return scene;
    }

    // A missing text gives a readable placeholder, so the comparison fails with a message instead
    // of a null pointer being read. A switch row keeps its text under "Switch/Caption", passed as
    // the second argument.
    std::string ValueText(const std::string& row, const char* value = "Value") {
        const Text* text = flow->Get<Text>(std::string(kRows) + row + "/" + value);
        return text ? text->text : "(no text)";
    }

    // Returns void because ASSERT_TRUE needs it. A failed click leaves this helper, not the
    // calling test.
    void ClickTimes(const std::string& path, int times) {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(flow->Click(path)) << path << ": " << flow->Click(path).problem;
        }
    }

    // NAN marks a key that was never stored, which a default of 0 could not tell from a stored 0.
    // NAN equals nothing, so an equality check on a missing key fails.
    double Stored(const char* key) { return flow->prefs().GetFloat(key, NAN); }

    CalibrationPanel* Calibration() { return flow->Get<CalibrationPanel>("CalibrationPopUp"); }

    // Needs the play screen showing with no pop-up over it. On success the panel is at the
    // Collecting stage and TapAt can be used.
    void OpenCalibrationAndStart() {
        ASSERT_TRUE(flow->Click("PlayScreen/Content/Settings_Button"));
        ASSERT_TRUE(flow->Click("SettingsPopUp/Content/Card/Rows/Calibrate/Calibrate_Button"));
        ASSERT_TRUE(flow->PopUpShown(PopUp::CalibrationPopUp));
        EXPECT_FALSE(flow->PopUpShown(PopUp::SettingsPopUp));
        ASSERT_TRUE(flow->Click(std::string(kCalibration) + "Ready/Start_Button"));
        // The click track decodes on the decoder's thread.
        ASSERT_TRUE(flow->RunUntilDone(
            [&] { return Calibration()->stage() == CalibrationPanel::Stage::Collecting; }));
    }

    // Runs frames until the click track will read `at` or later in the next frame, then
    // taps Space for that frame.
    void TapAt(double at) {
        // Successive targets have to ascend, and the track has to be playing or the loop would not
        // end. With `at` = 3.445 and the track at 3.4333, 3.4333 + 0.0167 = 3.45 is no longer
        // below it, so the tap lands on the frame reading 3.45, 5 ms late.
        const AudioSource* track = Calibration()->clickTrack();
        const double frame = 1.0 / 60.0;
        while (track->time() + frame < at) {
            flow->RunFrames(1);
        }
        flow->backend().TapKey(KeyCode::Space);
        flow->RunFrames(1);
    }
};

TEST_F(SettingsPopUpTest, EachControlAppliesAndStoresItsValueAndARestartKeepsThem) {
    BuildGame();
    ASSERT_TRUE(flow->Click("PlayScreen/Content/Settings_Button"));
    ASSERT_TRUE(flow->PopUpShown(PopUp::SettingsPopUp));
    EXPECT_TRUE(flow->IsShown(Screen::PlayScreen));

    ClickTimes(std::string(kRows) + "MusicVolume/Minus", 3);
    ClickTimes(std::string(kRows) + "EffectsVolume/Minus", 11);  // one past the bottom
    ClickTimes(std::string(kRows) + "AudioOffset/Plus", 9);
    ClickTimes(std::string(kRows) + "Steering/Plus", 5);
    ClickTimes(std::string(kRows) + "KeyboardSteering/Switch", 1);
    flow->RunFrames(1);  // the store commits at the end of a frame

    struct Expected {
        const char* row;
        const char* shown;
        const char* key;
        double value;
    };
    // The shown text and the stored value can differ in unit: 0.7 shows as 70%, and 810 degrees as
    // 1.5x, which makes 540 degrees 1x. Nine steps of 5 ms give the 45.
    const Expected expected[] = {
        {"MusicVolume", "70%", "player.musicVolume", 0.7},
        {"EffectsVolume", "0%", "player.effectsVolume", 0.0},
        {"AudioOffset", "+45 ms", "player.audioOffsetMs", 45.0},
        {"Steering", "1.5x", "player.steeringDegreesPerScreenWidth", 810.0},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(ValueText(e.row), e.shown) << e.row;
        EXPECT_NEAR(Stored(e.key), e.value, 1e-6) << e.key;
    }
    // On by default: the switch turns it off.
    EXPECT_EQ(ValueText("KeyboardSteering", "Switch/Caption"), "OFF");
    EXPECT_EQ(Stored("player.keyboardSteering"), 0.0);

    // Applied at once, where each value is used.
    EXPECT_NEAR(flow->game.audioDevice.BusVolume(AudioBus::Music), 0.7f, 1e-6);
    EXPECT_EQ(flow->game.audioDevice.BusVolume(AudioBus::Effects), 0.0f);
    EXPECT_NEAR(flow->game.songManager->audioOffsetSeconds, 0.045, 1e-9);
    EXPECT_FLOAT_EQ(flow->game.player->degreesPerScreenWidth, 810.0f);
    EXPECT_FALSE(flow->game.player->keyboardSteering);

    ASSERT_TRUE(flow->Click("SettingsPopUp/Content/Card/Close_Button"));
    EXPECT_FALSE(flow->PopUpShown(PopUp::SettingsPopUp));

    // A restart: a new game on the same store file.
    Relaunch(PackedSong(30.0));
    flow->RunFrames(2);
    // Nothing has opened the settings in the new game yet: the stored values are applied at
    // launch, not when the pop-up first shows them.
    EXPECT_NEAR(flow->game.audioDevice.BusVolume(AudioBus::Music), 0.7f, 1e-6);
    EXPECT_NEAR(flow->game.songManager->audioOffsetSeconds, 0.045, 1e-9);
    ASSERT_TRUE(flow->RunUntilShown(Screen::PlayScreen));
    flow->CloseFreeBallOffer();
    ASSERT_TRUE(flow->Click("PlayScreen/Content/Settings_Button"));
    for (const Expected& e : expected) {
        EXPECT_EQ(ValueText(e.row), e.shown) << e.row << " after the restart";
    }
    EXPECT_EQ(ValueText("KeyboardSteering", "Switch/Caption"), "OFF");
}

TEST_F(SettingsPopUpTest, OverThePausePanelTheRunStaysPausedAndTheBackKeyClosesIt) {
    BuildGame();
    ASSERT_TRUE(flow->Click("PlayScreen/Content/Play_Button"));
    ASSERT_TRUE(flow->RunUntilShown(Screen::GamePlayScreen));
    flow->RunFrames(30);
    ASSERT_TRUE(flow->Click("GamePlayScreen/Content/Pause_Button"));
    ASSERT_TRUE(flow->PopUpShown(PopUp::PausePopUp));

    ASSERT_TRUE(flow->Click("PausePopUp/Content/PausedGroup/Settings_Button"));
    flow->RunFrames(5);
    EXPECT_TRUE(flow->PopUpShown(PopUp::SettingsPopUp));
    EXPECT_TRUE(flow->PopUpShown(PopUp::PausePopUp));
    EXPECT_EQ(flow->engine().time().timeScale(), 0.0f);
    EXPECT_FALSE(flow->game.song->isPlaying());

    // The settings cover the pause panel: its buttons take no press.
    EXPECT_FALSE(flow->Click("PausePopUp/Content/PausedGroup/Resume_Button"));

    // One press closes the top pop-up alone. The pause panel below stays, as its own back key acts
    // only while the song plays.
    flow->backend().TapKey(KeyCode::Escape);
    flow->RunFrames(2);
    EXPECT_FALSE(flow->PopUpShown(PopUp::SettingsPopUp));
    EXPECT_TRUE(flow->PopUpShown(PopUp::PausePopUp));
    EXPECT_EQ(flow->engine().time().timeScale(), 0.0f);
    EXPECT_TRUE(flow->Click("PausePopUp/Content/PausedGroup/Resume_Button"));
}

TEST_F(SettingsPopUpTest, FullScreenAndMultisamplingGoToTheDisplayAndF11OrAltEnterFlipsIt) {
    RecordingDisplay display;
    BuildGame(&display);
    ASSERT_TRUE(flow->Click("PlayScreen/Content/Settings_Button"));
    ASSERT_TRUE(flow->Find(std::string(kRows) + "Fullscreen")->activeSelf());
    ASSERT_TRUE(flow->Find(std::string(kRows) + "Multisampling")->activeSelf());

    // A named choice in order, Off, 2x, 4x (all this display offers), then Auto at the end.
    EXPECT_EQ(ValueText("Multisampling"), "AUTO");
    // The row stops at both ends instead of wrapping: Plus at AUTO stays AUTO and Minus at OFF
    // stays OFF. The last two steps climb to 4x, which the display has to have received as 4.
    for (const auto& [button, text] :
         std::vector<std::pair<const char*, const char*>>{{"Plus", "AUTO"},
                                                          {"Minus", "4x"},
                                                          {"Minus", "2x"},
                                                          {"Minus", "OFF"},
                                                          {"Minus", "OFF"},
                                                          {"Plus", "2x"},
                                                          {"Plus", "4x"}}) {
        ClickTimes(std::string(kRows) + "Multisampling/" + button, 1);
        EXPECT_EQ(ValueText("Multisampling"), text) << "after " << button;
    }
    EXPECT_EQ(display.samples, 4);
    ClickTimes(std::string(kRows) + "Multisampling/Plus", 1);
    EXPECT_EQ(ValueText("Multisampling"), "AUTO");

    ClickTimes(std::string(kRows) + "Fullscreen/Switch", 1);
    EXPECT_TRUE(display.isFullscreen);
    EXPECT_EQ(ValueText("Fullscreen", "Switch/Caption"), "ON");

    flow->backend().TapKey(KeyCode::F11);
    flow->RunFrames(2);
    EXPECT_FALSE(display.isFullscreen);

    // Alt is held over both frames, as Return has to be seen with Alt down. It is released before
    // the last check, where Return comes alone.
    flow->engine().input().SetKey(KeyCode::Alt, true);
    flow->backend().TapKey(KeyCode::Return);
    flow->RunFrames(2);
    flow->engine().input().SetKey(KeyCode::Alt, false);
    EXPECT_TRUE(display.isFullscreen);
    EXPECT_EQ(Stored("player.fullscreen"), 1.0);

    // Enter alone is no request.
    flow->backend().TapKey(KeyCode::Return);
    flow->RunFrames(2);
    EXPECT_TRUE(display.isFullscreen);
}

TEST_F(SettingsPopUpTest, WithoutAWindowTheFullScreenAndMultisamplingRowsAreLeftOut) {
    BuildGame();
    ASSERT_TRUE(flow->Click("PlayScreen/Content/Settings_Button"));
    // The rows exist but are inactive, so Find still returns them. The music volume row shows that
    // the rest of the list is not hidden with them.
    EXPECT_FALSE(flow->Find(std::string(kRows) + "Fullscreen")->activeSelf());
    EXPECT_FALSE(flow->Find(std::string(kRows) + "Multisampling")->activeSelf());
    EXPECT_TRUE(flow->Find(std::string(kRows) + "MusicVolume")->activeSelf());
}

TEST_F(SettingsPopUpTest, CalibrationTapsGiveTheOffsetAndApplyStoresIt) {
    BuildGame();
    OpenCalibrationAndStart();
    // 45 ms late with up to 5 ms either way, and two slips.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> jitter(-0.005, 0.005);
    const std::vector<double> beats = {3.4, 4.0, 4.6,  5.2,  5.8,  6.4,  7.0,  7.6,  8.2,
                                       8.8, 9.4, 10.0, 10.6, 11.2, 11.8, 12.4, 13.0, 13.6};
    for (size_t i = 0; i < beats.size(); ++i) {
        // Beat 5 (6.4 s) is tapped at 6.6 and beat 11 (10.0 s) at 9.85. Both still fall between
        // their neighbours' taps, so the times passed to TapAt ascend. The other sixteen are aimed
        // 40 to 50 ms late.
        const double late = i == 5 ? 0.2 : i == 11 ? -0.15 : 0.045 + jitter(random);
        TapAt(beats[i] + late);
    }
    ASSERT_TRUE(flow->Click(std::string(kCalibration) + "Collecting/Done_Button"));
    ASSERT_EQ(Calibration()->stage(), CalibrationPanel::Stage::Result);

    const OffsetEstimator::Estimate& estimate = Calibration()->estimate();
    ASSERT_TRUE(estimate.valid) << estimate.reason;
    // A tap is seen at the first frame at or after it: up to one frame later.
    EXPECT_GE(estimate.offsetMs, 45.0 - 3.0);
    // 45 ms, a frame of 16.7 ms and 3 ms of margin allow up to about 64.7 ms.
    EXPECT_LE(estimate.offsetMs, 45.0 + 1000.0 / 60.0 + 3.0);
    EXPECT_EQ(estimate.tapsDropped, 2);
    // The panel shows whole milliseconds, and Apply stores this rounded number, not the exact
    // estimate.
    const long shownMs = std::lround(estimate.offsetMs);
    const Text* offset = flow->Get<Text>(std::string(kCalibration) + "Result/Offset");
    EXPECT_EQ(offset->text, "+" + std::to_string(shownMs) + " ms");

    ASSERT_TRUE(flow->Click(std::string(kCalibration) + "Result/Apply_Button"));
    flow->RunFrames(1);
    EXPECT_FALSE(flow->PopUpShown(PopUp::CalibrationPopUp));
    EXPECT_TRUE(flow->PopUpShown(PopUp::SettingsPopUp));
    EXPECT_EQ(ValueText("AudioOffset"), "+" + std::to_string(shownMs) + " ms");
    EXPECT_EQ(Stored("player.audioOffsetMs"), static_cast<double>(shownMs));
    EXPECT_NEAR(flow->game.songManager->audioOffsetSeconds, shownMs / 1000.0, 1e-9);
    EXPECT_FALSE(Calibration()->clickTrack()->isPlaying());
}

TEST_F(SettingsPopUpTest, TooFewTapsGiveNoResultAndSayWhy) {
    BuildGame();
    OpenCalibrationAndStart();
    for (double beat : {3.4, 4.0, 4.6}) {
        TapAt(beat + 0.03);
    }
    // A press outside the pad (on the card's text) is no tap.
    UiClick::Tap(flow->backend(), {0.5f, 0.8f});
    ASSERT_TRUE(flow->Click(std::string(kCalibration) + "Collecting/Done_Button"));

    // Still 3 after the press on the card: had it counted, the size would be 4.
    EXPECT_EQ(Calibration()->taps().size(), 3u);
    EXPECT_FALSE(Calibration()->estimate().valid);
    EXPECT_EQ(flow->Get<Text>(std::string(kCalibration) + "Result/Offset")->text, "NO RESULT");
    EXPECT_NE(
        flow->Get<Text>(std::string(kCalibration) + "Result/Detail")->text.find("Only 3 taps"),
        std::string::npos);
    EXPECT_FALSE(flow->Find(std::string(kCalibration) + "Result/Apply_Button")->activeSelf());
    // NAN from Stored means that no offset was written.
    EXPECT_TRUE(std::isnan(Stored("player.audioOffsetMs")));

    // Back leaves the offset as it was and returns to the settings.
    ASSERT_TRUE(flow->Click(std::string(kCalibration) + "Close_Button"));
    EXPECT_TRUE(flow->PopUpShown(PopUp::SettingsPopUp));
    // Zero is shown without a sign, unlike the +45 ms of a positive offset.
    EXPECT_EQ(ValueText("AudioOffset"), "0 ms");
}

}  // namespace
}  // namespace orbitune::testing
