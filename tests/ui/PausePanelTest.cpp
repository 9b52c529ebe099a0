#include "data/DiskDebugTextController.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "ui/FlowScene.h"
#include "ui/PausePanel.h"
#include "ui/PausePanelCountDownText.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

class PausePanelTest : public FlowFixture {
  protected:
    PausePanel* pause = nullptr;
    PausePanelCountDownText* countdown = nullptr;
    Text* label = nullptr;
    AudioSource* tick = nullptr;

    // A run of a packed 20 s song, 2 s in.
    FlowScene& StartRun() {
        FlowScene& f = BuildWithPackedSong(20.0);
        EXPECT_TRUE(f.RunUntilShown(Screen::PlayScreen));
        EXPECT_TRUE(f.Click("PlayScreen/Content/Play_Button"));
        EXPECT_TRUE(f.IsShown(Screen::GamePlayScreen));
        f.RunFrames(120);
        pause = f.Get<PausePanel>("PausePopUp");
        countdown = f.Get<PausePanelCountDownText>("PausePopUp");
        label = f.Get<Text>("PausePopUp/Content/CountDownText");
        tick = f.game.sounds->SlotSource(AudioManager::CountdownTickSlot);
        return f;
    }
    bool SongPlaying() { return flow->game.song->isPlaying(); }
    bool PauseShown() { return flow->PopUpShown(PopUp::PausePopUp); }
};

TEST_F(PausePanelTest, TheBackKeyPausesAPlayingSongAndNothingElse) {
    FlowScene& f = StartRun();
    const float before = f.game.clock();
    f.backend().TapKey(KeyCode::Escape);
    f.RunFrames(1);
    EXPECT_TRUE(pause->isPaused);
    EXPECT_TRUE(PauseShown());
    EXPECT_FALSE(SongPlaying());
    EXPECT_EQ(f.engine().time().timeScale(), 0.0f);
    EXPECT_NEAR(f.game.songManager->AudioSourceTime, before, 0.05);
    EXPECT_TRUE(f.Find("PausePopUp/Content/PausedGroup")->activeSelf());

    // While paused, the song is not playing: the back key does nothing.
    f.backend().TapKey(KeyCode::Escape);
    f.RunFrames(30);
    EXPECT_TRUE(pause->isPaused);
    EXPECT_FALSE(countdown->isCounting());
    EXPECT_TRUE(f.IsShown(Screen::GamePlayScreen));
}

// While the designer's debug keys are on, Escape is theirs: it freezes the game and holds
// the song without the pause panel.
TEST_F(PausePanelTest, TheBackKeyIsLeftToTheDebugKeysWhileTheyAreOn) {
    FlowScene& f = StartRun();
    DiskDebugTextController* debug = f.game.debugTrace;
    ASSERT_EQ(debug->songSource, f.game.song);
    debug->pauseDebug = true;
    f.RunFrames(1);
    f.backend().TapKey(KeyCode::Escape);
    f.RunFrames(2);
    EXPECT_FALSE(pause->isPaused);
    EXPECT_FALSE(PauseShown());
    EXPECT_FALSE(SongPlaying());
    EXPECT_EQ(f.engine().time().timeScale(), 0.0f);
    f.backend().TapKey(KeyCode::Escape);
    f.RunFrames(2);
    EXPECT_TRUE(SongPlaying());
    EXPECT_FALSE(PauseShown());
    EXPECT_EQ(f.engine().time().timeScale(), 1.0f);
}

TEST_F(PausePanelTest, TheResumeCountdownRunsInRealTimeWhileTheGameIsFrozen) {
    FlowScene& f = StartRun();
    ASSERT_TRUE(f.Click("GamePlayScreen/Content/Pause_Button"));
    ASSERT_TRUE(pause->isPaused);
    const double saved = f.game.songManager->AudioSourceTime;
    const float gameTime = f.engine().time().time();

    ASSERT_TRUE(f.Click("PausePopUp/Content/PausedGroup/Resume_Button"));
    // Released on the second frame of the click; the countdown starts the frame after.
    std::vector<std::string> shown;
    int ticks = 0;
    int framesToResume = 0;
    bool wasPlaying = tick->isPlaying();
    while (!SongPlaying() && framesToResume < 400) {
        f.RunFrames(1);
        ++framesToResume;
        if (label->gameObject().activeSelf() && (shown.empty() || shown.back() != label->text)) {
            shown.push_back(label->text);
        }
        const bool playing = tick->isPlaying();
        if (playing && !wasPlaying) {
            ++ticks;
        }
        wasPlaying = playing;
        EXPECT_EQ(f.engine().time().time(), gameTime) << "the game's clock moved while paused";
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(ticks, 3);
    // Three seconds of frames after the countdown started.
    EXPECT_EQ(framesToResume, 180 + 1);
    EXPECT_FALSE(pause->isPaused);
    EXPECT_FALSE(label->gameObject().activeSelf());
    EXPECT_FALSE(PauseShown());
    EXPECT_EQ(f.engine().time().timeScale(), 1.0f);
    EXPECT_NEAR(f.game.clock(), saved, 0.05);
}

TEST_F(PausePanelTest, PausingAgainDuringTheCountdownKeepsTheSongPosition) {
    FlowScene& f = StartRun();
    ASSERT_TRUE(f.Click("GamePlayScreen/Content/Pause_Button"));
    const double saved = f.game.songManager->AudioSourceTime;
    ASSERT_GT(saved, 1.5);
    pause->ChangeState();  // resume: the countdown starts
    f.RunFrames(30);
    pause->ChangeState();  // paused again at once
    EXPECT_TRUE(pause->isPaused);
    EXPECT_DOUBLE_EQ(f.game.songManager->AudioSourceTime, saved);
    // The countdown already running still ends the pause, from the position of the run.
    EXPECT_TRUE(f.backend().RunUntil([&] { return SongPlaying(); }, 200));
    EXPECT_FALSE(pause->isPaused);
    EXPECT_NEAR(f.game.clock(), saved, 0.05);
}

TEST_F(PausePanelTest, AScreenChangeThatHidesThePauseEndsItWithoutResuming) {
    FlowScene& f = StartRun();
    ASSERT_TRUE(f.Click("GamePlayScreen/Content/Pause_Button"));
    LogCapture log;
    // The network drops and comes back: the loader takes the game to the splash screen.
    f.reachability.SetForced(ReachabilityMode::Offline);
    f.RunFrames(2);
    EXPECT_TRUE(log.Contains("Pause closed by a screen change."));
    EXPECT_FALSE(pause->isPaused);
    EXPECT_EQ(f.engine().time().timeScale(), 1.0f);
    f.reachability.SetForced(ReachabilityMode::Online);
    EXPECT_TRUE(f.RunUntilShown(Screen::PlayScreen));
    EXPECT_FALSE(SongPlaying());
    EXPECT_FALSE(PauseShown());
}

}  // namespace
}  // namespace orbitune::testing
