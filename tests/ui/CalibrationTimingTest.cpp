#include "platform/AudioSource.h"
#include "platform/Input.h"
#include "ui/CalibrationPanel.h"
#include "ui/FlowScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

constexpr const char* kCalibration = "CalibrationPopUp/Content/Card/";

class CalibrationTimingTest : public FlowFixture {
  protected:
    CalibrationPanel& Calibration() {
        return *flow->game.view->GetPopUp<CalibrationPanel>(PopUp::CalibrationPopUp);
    }
    void OpenAndStart() {
        ASSERT_TRUE(flow->RunUntilShown(Screen::PlayScreen));
        flow->CloseFreeBallOffer();
        ASSERT_TRUE(flow->Click("PlayScreen/Content/Settings_Button"));
        ASSERT_TRUE(flow->Click("SettingsPopUp/Content/Card/Rows/Calibrate/Calibrate_Button"));
        ASSERT_TRUE(flow->Click(std::string(kCalibration) + "Ready/Start_Button"));
        ASSERT_TRUE(flow->RunUntilDone([&] {
            return Calibration().stage() == CalibrationPanel::Stage::Collecting &&
                   Calibration().clickTrack()->time() > 0.0;
        }));
    }
};

// Taps 45 ms after each click, each with its own time, arrive between frames while the
// game runs at 10 frames a second, steady or with the stalls of a loaded machine: each is
// read at the frame after it, up to a third of a second late (or a whole second, two in a
// frame), yet the estimate is 45 ms
// within 3 whatever the frames were. (At the frame's own time, the same taps would spread
// over the length of a frame.)
TEST_F(CalibrationTimingTest, TapsCountAtTheirOwnTimeWhateverTheFrameRate) {
    struct Case {
        const char* name;
        std::vector<double> frames;  // frame lengths in seconds, repeated
    };
    const Case cases[] = {
        {"60 frames a second", {1.0 / 60.0}},
        {"10 frames a second", {0.1}},
        {"10 frames a second on a loaded machine", {0.1, 0.08, 0.23, 0.1, 0.05, 0.31, 0.12}},
        // Two taps fall in some frames: each counts at its own time.
        {"a frame a second", {1.0}},
    };
    // A person's taps are not exact: a few milliseconds either way.
    const double jitter[] = {0.0, 0.004, -0.003, 0.002, -0.004, 0.001};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildWithPackedSong();
        OpenAndStart();
        if (HasFatalFailure()) {
            return;
        }
        // The track's position and the backend's clock move together: where it started.
        const double started = flow->backend().clockSeconds() - Calibration().clickTrack()->time();
        const std::vector<double>& beats = Calibration().beats();
        for (size_t i = 0; i < beats.size(); ++i) {
            flow->backend().TapKeyAt(KeyCode::Space,
                                     started + beats[i] + 0.045 + jitter[i % std::size(jitter)]);
        }
        for (size_t frame = 0;
             Calibration().stage() == CalibrationPanel::Stage::Collecting && frame < 5000;
             ++frame) {
            flow->backend().FixFrameSeconds(c.frames[frame % c.frames.size()]);
            flow->backend().RunFrame();
        }
        flow->backend().FixFrameSeconds(1.0 / 60.0);
        ASSERT_EQ(Calibration().stage(), CalibrationPanel::Stage::Result);
        const OffsetEstimator::Estimate& estimate = Calibration().estimate();
        ASSERT_TRUE(estimate.valid) << estimate.reason;
        EXPECT_NEAR(estimate.offsetMs, 45.0, 3.0);
        EXPECT_EQ(estimate.tapsUsed, static_cast<int>(beats.size()));
        EXPECT_LT(estimate.spreadMs, 5.0);
    }
}

}  // namespace
}  // namespace orbitune::testing
