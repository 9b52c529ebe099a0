/*
 * Presses each back key in every state the table lists and checks what one press changes. The
 * parameterised fixture builds a game and stops at the play screen. For each row the test resets
 * that same game, arranges the state through clicks or direct calls, presses the key and looks
 * twice at the outcome. Because the rows share one game, whatever a row leaves behind has to be
 * undone by Reset before the next. The last test uses the plain fixture, as Escape and the
 * controller's B behave differently there.
 */
#include "data/DiskDebugTextController.h"
#include "gameplay/GameManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "platform/ui/UiLayer.h"
#include "ui/CalibrationPanel.h"
#include "ui/FlowScene.h"
#include "ui/PausePanel.h"
#include "ui/RewardPanel.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orbitune::testing {
namespace {

// The three back keys: Escape (a phone's back button too), Backspace and a controller's B.
enum class BackPress { Escape, Backspace, ControllerB };

// Gives each instance a readable ending such as /Escape in place of a number. The names must
// differ from each other and hold only characters that GoogleTest accepts in a test name.
std::string PressName(const ::testing::TestParamInfo<BackPress>& info) {
    switch (info.param) {
        case BackPress::Escape:
            return "Escape";
        case BackPress::Backspace:
            return "Backspace";
        case BackPress::ControllerB:
            return "ControllerB";
    }
    return "Unknown";
}

class BackKeyTest : public FlowFixture, public ::testing::WithParamInterface<BackPress> {
  protected:
    void SetUp() override {
        BuildWithPackedSong(120.0);
        ASSERT_TRUE(flow->RunUntilShown(Screen::PlayScreen));
        // The free-ball offer would lie over the play screen and be what the back key meets first,
        // so it is closed before a test begins.
        flow->CloseFreeBallOffer();
    }

    // Only makes the tap. Callers run at least one frame afterwards before they look at the
    // result.
    void Press() {
        switch (GetParam()) {
            case BackPress::Escape:
                flow->backend().TapKey(KeyCode::Escape);
                break;
            case BackPress::Backspace:
                flow->backend().TapKey(KeyCode::Backspace);
                break;
            case BackPress::ControllerB:
                flow->backend().TapPadButton(PadButton::B);
                break;
        }
    }

    ViewController& view() { return *flow->game.view; }
    PausePanel& pause() { return *flow->engine().scene().FindObjectOfType<PausePanel>(true); }
    // Both halves are needed: the panel's own flag and the pop-up being on screen could disagree,
    // and a paused run must have the two together.
    bool Paused() { return pause().isPaused && flow->PopUpShown(PopUp::PausePopUp); }
    bool Active(const char* path) {
        GameObject* object = flow->Find(path);
        // An object that is not found counts as inactive, so callers need no null check of their
        // own.
        return object && object->activeInHierarchy();
    }

    // Back on the play screen, nothing over it, the game's clock running.
    void Reset() {
        // Rows end on other screens, in a run or in a shop. The game-over button's handler leads
        // back from there, and the wait covers the time the song takes to be prepared again.
        if (!flow->IsShown(Screen::PlayScreen)) {
            flow->game.ui->OnGameOverButton();
            ASSERT_TRUE(flow->RunUntilShown(Screen::PlayScreen));
        }
        view().TurnOffAllToggles();
        // The diamond sheet is an object inside the ball shop, hidden here by itself; left open,
        // it would still be there the next time a row enters the shop.
        if (GameObject* sheet = flow->Find("BallShopScreen/Content/DiamondShop")) {
            sheet->SetActive(false);
        }
        // The pause rows leave the time scale at 0. Without this the next row would start with the
        // game's clock standing still.
        flow->engine().time().SetTimeScale(1.0f);
        flow->RunFrames(2);
    }
    void Run() {
        ASSERT_TRUE(flow->Click("PlayScreen/Content/Play_Button"));
        ASSERT_TRUE(flow->RunUntilShown(Screen::GamePlayScreen));
        flow->RunFrames(30);
    }
    // Pauses with the button on screen, not with a back key, so the press under test is the first
    // one the paused game gets.
    void Pause() {
        Run();
        ASSERT_TRUE(flow->Click("GamePlayScreen/Content/Pause_Button"));
        ASSERT_TRUE(Paused());
    }
    void OpenSettings() { ASSERT_TRUE(flow->Click("PlayScreen/Content/Settings_Button")); }
    // Goes through the settings, which stay open underneath. That is why the calibration rows
    // expect the settings to be showing after the press.
    void OpenCalibration() {
        OpenSettings();
        ASSERT_TRUE(flow->Click("SettingsPopUp/Content/Card/Rows/Calibrate/Calibrate_Button"));
    }
    CalibrationPanel& Calibration() {
        return *view().GetPopUp<CalibrationPanel>(PopUp::CalibrationPopUp);
    }
    void StartTaps() {
        OpenCalibration();
        ASSERT_TRUE(flow->Click("CalibrationPopUp/Content/Card/Ready/Start_Button"));
        // The start button does not lead to the taps at once, so frames run until the panel
        // reports the Collecting stage.
        ASSERT_TRUE(flow->RunUntilDone(
            [&] { return Calibration().stage() == CalibrationPanel::Stage::Collecting; }));
    }
    bool OnlyPlayScreen() {
        // The free-ball offer is asked for separately, by its Offer object, because AnyPopUp
        // leaves its pop-up out.
        return flow->IsShown(Screen::PlayScreen) && !AnyPopUp() &&
               !Active("FreeRewardPopUp/Content/Offer");
    }
    bool AnyPopUp() {
        for (const PopUpInfo& info : kPopUps) {
            // FreeRewardPopUp does not count here, even when it is reported as shown; whether an
            // offer is really up is judged by OnlyPlayScreen.
            if (flow->PopUpShown(info.popUp) && info.popUp != PopUp::FreeRewardPopUp) {
                return true;
            }
        }
        return false;
    }
};

// Every screen and pop-up with what the back key does there: a pop-up or a sheet closes,
// and only it; a shop and the finish screen go back one screen; the play screen (and the
// splash) ask whether to quit; a run pauses, and the pause panel keeps it paused (its
// resume button resumes). One press is one step: two frames later nothing more changed.
TEST_P(BackKeyTest, EachScreenAndPopUpDoesWhatItsRowSays) {
    // One row of the table. `where` and `does` only label a failure in the trace; `arrange` brings
    // about the state and `after` must hold once the key was pressed.
    struct Row {
        const char* where;
        std::function<void()> arrange;
        const char* does;
        std::function<bool()> after;
    };
    const Row table[] = {
        {"the play screen", [] {}, "asks whether to quit",
         [&] { return flow->IsShown(Screen::PlayScreen) && flow->PopUpShown(PopUp::QuitPopUp); }},
        {"the quit question", [&] { view().AskToQuit(); }, "closes it, the game goes on",
         [&] { return OnlyPlayScreen() && !flow->engine().quitRequested(); }},
        {"the splash screen", [&] { view().SwitchPanel(Screen::SplashScreen); },
         "asks whether to quit",
         [&] { return flow->IsShown(Screen::SplashScreen) && flow->PopUpShown(PopUp::QuitPopUp); }},
        {"a run", [&] { Run(); }, "pauses it", [&] { return Paused(); }},
        {"the pause panel", [&] { Pause(); }, "nothing: the run stays paused",
         [&] { return Paused() && flow->engine().time().timeScale() == 0.0f; }},
        {"the settings over the pause panel",
         [&] {
             // An ASSERT inside a lambda leaves only the lambda. The loop below asks for fatal
             // failures after arrange() for this reason.
             Pause();
             ASSERT_TRUE(flow->Click("PausePopUp/Content/PausedGroup/Settings_Button"));
         },
         "closes the settings; the run stays paused",
         [&] { return Paused() && !flow->PopUpShown(PopUp::SettingsPopUp); }},
        {"the quit question over the pause panel",
         [&] {
             Pause();
             ASSERT_TRUE(flow->Click("PausePopUp/Content/PausedGroup/Quit_Button"));
         },
         "closes the question; the run stays paused",
         [&] { return Paused() && !flow->PopUpShown(PopUp::QuitPopUp); }},
        {"the settings", [&] { OpenSettings(); }, "closes them", [&] { return OnlyPlayScreen(); }},
        {"the calibration, before the taps", [&] { OpenCalibration(); },
         "closes it, back to the settings",
         [&] {
             // Two conditions, since closing too much is as wrong as closing nothing: the
             // calibration must be gone and the settings under it still open.
             return !flow->PopUpShown(PopUp::CalibrationPopUp) &&
                    flow->PopUpShown(PopUp::SettingsPopUp);
         }},
        {"the calibration, taking taps", [&] { StartTaps(); },
         "stops the click track and closes it, back to the settings",
         [&] {
             // Closing the panel must also silence the click track, which would otherwise play on
             // behind the settings.
             return !flow->PopUpShown(PopUp::CalibrationPopUp) &&
                    flow->PopUpShown(PopUp::SettingsPopUp) &&
                    !Calibration().clickTrack()->isPlaying();
         }},
        {"the calibration's result",
         [&] {
             // Done is clicked without a single tap having been made, which is enough to leave the
             // Collecting stage.
             StartTaps();
             ASSERT_TRUE(flow->Click("CalibrationPopUp/Content/Card/Collecting/Done_Button"));
         },
         "closes it, back to the settings",
         [&] {
             return !flow->PopUpShown(PopUp::CalibrationPopUp) &&
                    flow->PopUpShown(PopUp::SettingsPopUp);
         }},
        {"the song shop", [&] { ASSERT_TRUE(flow->Click("PlayScreen/Content/Music_Button")); },
         "back to the play screen", [&] { return OnlyPlayScreen(); }},
        {"the add-song pop-up",
         [&] {
             ASSERT_TRUE(flow->Click("PlayScreen/Content/Music_Button"));
             ASSERT_TRUE(flow->Click("SongsShopScreen/Content/AddSong_Button"));
         },
         "closes it; the song shop stays",
         [&] {
             return flow->IsShown(Screen::SongsShopScreen) &&
                    !flow->PopUpShown(PopUp::AddSongPopUp);
         }},
        {"the ball shop", [&] { ASSERT_TRUE(flow->Click("PlayScreen/Content/Skins_Button")); },
         "back to the play screen", [&] { return OnlyPlayScreen(); }},
        {"the diamond sheet",
         [&] {
             ASSERT_TRUE(flow->Click("PlayScreen/Content/Skins_Button"));
             ASSERT_TRUE(flow->Click("BallShopScreen/Content/Diamonds_Button"));
         },
         "closes it; the ball shop stays",
         [&] {
             return flow->IsShown(Screen::BallShopScreen) &&
                    !Active("BallShopScreen/Content/DiamondShop");
         }},
        {"the game-over screen",
         [&] {
             // A run is started first so that there is one to leave; the game-over screen is then
             // switched to directly, without having to lose.
             Run();
             view().SwitchPanel(Screen::GameOverScreen);
         },
         "leaves the lost run, as NO THANKS does: the song is prepared again",
         [&] { return flow->IsShown(Screen::SplashScreen) && !AnyPopUp(); }},
        {"the finish screen", [&] { view().SwitchPanel(Screen::GameFinishScreen); },
         "to the song shop", [&] { return flow->IsShown(Screen::SongsShopScreen) && !AnyPopUp(); }},
        {"the free-ball offer",
         [&] {
             flow->engine().scene().FindObjectOfType<RewardPanel>(true)->ShowPanel();
             flow->RunFrames(30);
             // Makes sure that the offer is really up. Without it the row could pass with nothing
             // to decline, as OnlyPlayScreen would hold before the press too.
             ASSERT_TRUE(Active("FreeRewardPopUp/Content/Offer"));
         },
         "declines it", [&] { return OnlyPlayScreen(); }},
        {"the new-balls notice", [&] { view().TogglePopUp(PopUp::BallShopPopUp, true); },
         "closes it", [&] { return OnlyPlayScreen(); }},
        {"the connection notice", [&] { view().TogglePopUp(PopUp::CheckConnectionPopUp, true); },
         "hides it", [&] { return !Active("CheckConnectionPopUp/Content"); }},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(std::string(row.where) + ": " + row.does);
        Reset();
        row.arrange();
        // Catches a failed ASSERT in Reset or arrange. The whole test ends, because the later rows
        // would start from the same broken state.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        Press();
        flow->RunFrames(1);
        EXPECT_TRUE(row.after());
        flow->RunFrames(2);
        // The second look finds a press that is handled twice. In the settings row, for example,
        // the first handling closes the settings and a second would ask whether to quit, so
        // OnlyPlayScreen would no longer hold.
        EXPECT_TRUE(row.after()) << "the same press went on";
        // No row may end the game, not even the one that starts with the quit question open: there
        // the back key means no.
        EXPECT_FALSE(flow->engine().quitRequested());
    }
}

// The quit question's QUIT ends the game, from wherever it was asked.
TEST_P(BackKeyTest, TheQuitQuestionsQuitEndsTheGame) {
    // SetUp leaves the game on the play screen, where a back key brings up the quit question.
    Press();
    flow->RunFrames(1);
    ASSERT_TRUE(flow->PopUpShown(PopUp::QuitPopUp));
    ASSERT_TRUE(flow->Click("QuitPopUp/Content/Card/Quit_Button"));
    EXPECT_TRUE(flow->engine().quitRequested());
}

// Runs both parameterised tests once for each of the three keys, six tests in all. A new BackPress
// value has to be added here, in PressName and in Press.
INSTANTIATE_TEST_SUITE_P(BackKeys, BackKeyTest,
                         ::testing::Values(BackPress::Escape, BackPress::Backspace,
                                           BackPress::ControllerB),
                         PressName);

// While the designer's debug keys are on, Escape is theirs: during a run it freezes the
// game, and the pause panel's rule waits for the debug keys to be off (no back key pauses);
// on the play screen it asks nothing, while B still does.
TEST_F(FlowFixture, WithTheDebugKeysOnEscapeIsTheirs) {
    BuildWithPackedSong(120.0);
    ASSERT_TRUE(flow->RunUntilShown(Screen::PlayScreen));
    flow->CloseFreeBallOffer();
    // Turns the debug keys on; from here Escape toggles a freeze of the game.
    flow->game.debugTrace->pauseDebug = true;
    flow->backend().TapKey(KeyCode::Escape);
    flow->RunFrames(2);
    EXPECT_FALSE(flow->PopUpShown(PopUp::QuitPopUp));
    flow->backend().TapKey(KeyCode::Escape);  // the freeze undone
    flow->RunFrames(2);
    // The controller's B is not one of the debug keys, so on the play screen it still asks whether
    // to quit.
    flow->backend().TapPadButton(PadButton::B);
    flow->RunFrames(2);
    EXPECT_TRUE(flow->PopUpShown(PopUp::QuitPopUp));
    // Closes the quit question that B just opened, so that the play button can be clicked.
    flow->game.view->TurnOffAllToggles();

    ASSERT_TRUE(flow->Click("PlayScreen/Content/Play_Button"));
    flow->RunFrames(30);
    flow->backend().TapKey(KeyCode::Escape);
    flow->RunFrames(2);
    EXPECT_FALSE(flow->PopUpShown(PopUp::PausePopUp));
    // A time scale of 0 without the pause pop-up tells the debug freeze from an ordinary pause,
    // which stops the clock as well but shows its panel.
    EXPECT_EQ(flow->engine().time().timeScale(), 0.0f) << "the debug keys froze the run";
    // The second Escape lifts the freeze, so B is tried on a run that is moving.
    flow->backend().TapKey(KeyCode::Escape);
    flow->RunFrames(2);
    EXPECT_EQ(flow->engine().time().timeScale(), 1.0f);
    flow->backend().TapPadButton(PadButton::B);
    flow->RunFrames(2);
    // During a run B does nothing either while the debug keys are on, unlike on the play screen
    // above.
    EXPECT_FALSE(flow->PopUpShown(PopUp::PausePopUp));
}

}  // namespace
}  // namespace orbitune::testing
