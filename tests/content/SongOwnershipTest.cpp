#include "content/CatalogueFile.h"
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "platform/DataPaths.h"
#include "support/LaunchedGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

namespace fs = std::filesystem;

// A store the previous version of the game left, ownership kept by catalogue position:
// the five bundled songs and one of the player's ("Night Walk", position 5); songs 0, 1, 2
// and the player's are owned ("50", "51", "52", "55").
const fs::path OldStore = fs::path(ORBITUNE_SOURCE_DIR) / "tests" / "data" / "fixtures" /
                          "store-owned-by-position" / "prefs.sqlite3";

NewLevelData Named(NewLevelData level, std::string name) {
    level.Name = std::move(name);
    return level;
}

class SongOwnershipTest : public LaunchedGameTest {
  protected:
    // The bundled catalogue with the player's song after it, as the old store knew it.
    std::vector<NewLevelData> Catalogue() const {
        std::vector<NewLevelData> levels =
            CatalogueFile::Load(std::string(ORBITUNE_SOURCE_DIR) + "/assets").levels;
        levels.push_back(Named(levels.front(), "Night Walk"));
        return levels;
    }
    bool Owned(const std::string& name) const { return Pref(PrefKeys::SongOwned(name)) == 1; }
    std::vector<std::string> OwnedSongs() const {
        std::vector<std::string> owned;
        for (const NewLevelData& song : scene->catalogue->allLevelData) {
            if (Owned(song.Name)) {
                owned.push_back(song.Name);
            }
        }
        return owned;
    }
};

// Ownership is carried over from positions to names once; a later change of the bundled
// catalogue (a song added among them) leaves every song the player owned owned, and gives
// away none.
TEST_F(SongOwnershipTest, OwnershipKeptByPositionMovesToTheSongsNamesAndStaysThere) {
    fs::create_directories(dataDir);
    fs::copy_file(OldStore, DataPaths::PrefsFilePath(dataDir.string()));
    std::vector<NewLevelData> levels = Catalogue();
    ASSERT_EQ(levels.size(), 6u);
    const std::vector<std::string> expected = {levels[0].Name, levels[1].Name, levels[2].Name,
                                               "Night Walk"};
    sceneOptions.levels = levels;
    Launch(false);
    EXPECT_EQ(OwnedSongs(), expected);
    EXPECT_EQ(Pref(PrefKeys::SongOwnershipByName.name), 1);
    EXPECT_EQ(Diamonds(), 600) << "the rest of the store is as it was";
    Shutdown();

    // The next version bundles one more song, second in the list: every position after it
    // moves on by one.
    levels.insert(levels.begin() + 1, Named(levels[3], "Harbour Lights"));
    sceneOptions.levels = levels;
    Launch(false);
    EXPECT_EQ(OwnedSongs(), expected);
    EXPECT_FALSE(Owned("Harbour Lights"));
    // The shop reads the same: the player's song, now at position 6, shows its play button.
    const auto at = [&](const std::string& name) {
        for (size_t i = 0; i < scene->catalogue->allLevelData.size(); ++i) {
            if (scene->catalogue->allLevelData[i].Name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    EXPECT_EQ(SongsDataUpdater::OwnedKey(at("Night Walk")), PrefKeys::SongOwned("Night Walk"));
    EXPECT_EQ(Pref(SongsDataUpdater::OwnedKey(6)), 1);
    EXPECT_EQ(Pref(SongsDataUpdater::OwnedKey(1)), 0);
}

// A fresh store has nothing to carry over; it is marked so at once, and an old position key
// that appears later (a store restored from a backup is a new store) is not read again.
TEST_F(SongOwnershipTest, AFreshStoreIsMarkedAndNeverReadByPosition) {
    sceneOptions.levels = Catalogue();
    Launch();
    EXPECT_EQ(Pref(PrefKeys::SongOwnershipByName.name), 1);
    EXPECT_TRUE(OwnedSongs().empty());
    services->prefs().SetInt(PrefKeys::SongOwnedAtPosition(3), 1);
    backend->RunFrames(2);
    Shutdown();
    Launch(false);
    EXPECT_TRUE(OwnedSongs().empty());
}

}  // namespace
}  // namespace orbitune::testing
