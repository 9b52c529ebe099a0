#include "app/PlatformServices.h"
#include "autoplay/AutoplayBot.h"
#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "scene/GameScene.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace orbitune {
namespace {

// The bundled first song on a pool far smaller than its level: the level's preparation
// grows the pool after the bot was made, and the run reuses the grown disks in turn.
TEST(AutoplayBot, FollowsTheDisksOfAPoolGrownAfterItWasMade) {
    constexpr int kSmallPool = 24;
    Log::SetConsoleEnabled(false);
    const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
    Settings settings;
    SettingKeys::LoadBundled(settings, assets);
    settings.Set(SettingKeys::Reachability, "online");
    const auto dir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "bot-small-pool";
    std::filesystem::remove_all(dir);
    Engine engine;
    PlatformServices services(engine, settings, PlatformServices::Options{dir.string()});
    services.prefs().SetInt(PrefKeys::Music, 0);
    GameSceneOptions options;
    options.poolSize = kSmallPool;
    options.houseAds = false;
    {
        GameScene scene(engine, assets, std::move(options));
        scene.Build();
        HeadlessBackend backend(engine);
        services.AttachTo(backend);
        AutoplayBot bot(scene, backend, true);

        // The song decodes off the main thread, in real time.
        ASSERT_TRUE(backend.RunUntilWithin([&] { return scene.view->IsShown(Screen::PlayScreen); },
                                           std::chrono::seconds(60)));
        ASSERT_GT(scene.lane->notes.size(), static_cast<size_t>(kSmallPool));
        scene.ui->OnPlay_Button();
        for (int frame = 0; frame < 60 * 600 && !scene.view->IsShown(Screen::GameFinishScreen) &&
                            !scene.view->IsShown(Screen::GameOverScreen);
             ++frame) {
            bot.BeforeFrame();
            backend.RunFrame();
            bot.AfterFrame();
        }
        EXPECT_TRUE(scene.view->IsShown(Screen::GameFinishScreen));
        EXPECT_EQ(bot.tally().misses, 0);
        EXPECT_EQ(bot.tally().obstacles, 0);
        // Every score disk of the run was seen and hit, the grown ones too.
        EXPECT_EQ(bot.tally().hits, scene.game->score);
        EXPECT_GT(bot.tally().hits, kSmallPool * 2);
        engine.Shutdown();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orbitune
