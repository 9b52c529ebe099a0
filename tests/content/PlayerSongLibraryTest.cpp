#include "content/PlayerSongLibrary.h"
#include "data/LevelAsset.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace orbitune;

const fs::path Song =
    fs::path(ORBITUNE_SOURCE_DIR) / "assets" / "content" / "songs" / "slow-tide-tapes.mp3";

struct PlayerSongLibraryTest : ::testing::Test {
    // One folder per test: ctest runs the tests of this file at the same time.
    fs::path dataDir = fs::path(ORBITUNE_TEST_BINARY_DIR) / "player-songs" /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    void SetUp() override { fs::remove_all(dataDir); }
    void TearDown() override { fs::remove_all(dataDir); }
};

TEST_F(PlayerSongLibraryTest, ASongIsMadeOnceAndKeptForTheNextLaunch) {
    PlayerSongLibrary library(dataDir);
    const auto made = library.Add(Song, LevelDifficulty::Normal, {"Glass Horizon"});
    ASSERT_TRUE(made.level) << made.error;
    EXPECT_FALSE(made.reused);
    EXPECT_EQ(made.level->Name, "slow-tide-tapes");
    EXPECT_TRUE(made.level->isDataLoaded);
    EXPECT_EQ(made.level->Audio_Link.rfind("file://", 0), 0u);
    EXPECT_TRUE(fs::exists(library.folder() / "library.json"));

    // The next launch: the same file finds its level; the list holds it once.
    PlayerSongLibrary again(dataDir);
    const auto kept = again.Add(Song, LevelDifficulty::Normal, {"slow-tide-tapes"});
    ASSERT_TRUE(kept.level);
    EXPECT_TRUE(kept.reused);
    EXPECT_EQ(kept.level->allDiskData, made.level->allDiskData);
    ASSERT_EQ(again.LoadAll().size(), 1u);

    // Another difficulty is another level; a taken name gets a number.
    const auto hard = again.Add(Song, LevelDifficulty::Hard, {"slow-tide-tapes"});
    ASSERT_TRUE(hard.level);
    EXPECT_EQ(hard.level->Name, "slow-tide-tapes (2)");
    EXPECT_GT(hard.level->allDiskData.size(), made.level->allDiskData.size());
    const std::vector<NewLevelData> all = again.LoadAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].Name, "slow-tide-tapes (2)");
}

TEST_F(PlayerSongLibraryTest, ABadFileIsRefusedAndKeptSongsStay) {
    PlayerSongLibrary library(dataDir);
    ASSERT_TRUE(library.Add(Song, LevelDifficulty::Easy, {}).level);
    const fs::path bad = dataDir / "notes.mp3";
    std::ofstream(bad) << "shopping list";
    LogCapture log;
    const auto refused = library.Add(bad, LevelDifficulty::Normal, {});
    EXPECT_FALSE(refused.level);
    EXPECT_NE(refused.error.find("notes.mp3"), std::string::npos) << refused.error;
    EXPECT_TRUE(log.ContainsPrefix("No level could be made from "));
    EXPECT_EQ(library.LoadAll().size(), 1u);
    EXPECT_FALSE(library.Add(dataDir / "gone.mp3", LevelDifficulty::Normal, {}).level);

    // A damaged list is reported; the songs of the folder are still found.
    std::ofstream(library.folder() / "library.json") << "{\"songs\": 7";
    EXPECT_EQ(library.LoadAll().size(), 1u);
    EXPECT_TRUE(log.ContainsPrefix("Your songs' list "));
}

}  // namespace
