#include "autoplay/AutoplayBot.h"
#include "data/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "platform/Log.h"
#include "support/LaunchedGame.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

namespace orbitune {
namespace {

// The launched game on a fresh install whose current song is the first.
class AutoplayBotGame : public testing::LaunchedGameTest {
  protected:
    void BeforeBuild() override { services->prefs().SetInt(PrefKeys::Music, 0); }
};

// The bundled first song on a pool far smaller than its level: the level's preparation
// grows the pool after the bot was made, and the run reuses the grown disks in turn.
TEST_F(AutoplayBotGame, FollowsTheDisksOfAPoolGrownAfterItWasMade) {
    constexpr int kSmallPool = 24;
    Log::SetConsoleEnabled(false);
    overrides = {"network.reachability=online"};
    sceneOptions.poolSize = kSmallPool;
    sceneOptions.houseAds = false;
    Launch();
    ASSERT_NE(backend, nullptr);
    AutoplayBot bot(*scene, *backend, true);

    // The song decodes off the main thread, in real time.
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    ASSERT_GT(scene->lane->notes.size(), static_cast<size_t>(kSmallPool));
    scene->ui->OnPlay_Button();
    for (int frame = 0;
         frame < 60 * 600 && !Shown(Screen::GameFinishScreen) && !Shown(Screen::GameOverScreen);
         ++frame) {
        bot.BeforeFrame();
        backend->RunFrame();
        bot.AfterFrame();
    }
    EXPECT_TRUE(Shown(Screen::GameFinishScreen));
    EXPECT_EQ(bot.tally().misses, 0);
    EXPECT_EQ(bot.tally().obstacles, 0);
    // Every score disk of the run was seen and hit, the grown ones too.
    EXPECT_EQ(bot.tally().hits, scene->game->score);
    EXPECT_GT(bot.tally().hits, kSmallPool * 2);
}

}  // namespace
}  // namespace orbitune
