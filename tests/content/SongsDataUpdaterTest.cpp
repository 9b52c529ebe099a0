/*
 * Checks how the song component picks the current record from the stored "Music" index, what it
 * falls back on, and how its single Instance is set and cleared. The fixture provides an open
 * store to an engine, adds the component and fills its list; tests then change the store or the
 * list and ask again. Expected results are addresses inside allLevelData, so a returned copy of a
 * record would fail. Warnings are counted as well, because the lookup is repeated often and must
 * not flood the log.
 */
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/io/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orbitune;

namespace {

std::filesystem::path StorePath(const std::string& name) {
    return std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / ("SongsDataUpdaterTest_" + name);
}

// SQLite in write-ahead mode keeps "-wal" and "-shm" files beside the database. A "-wal" left by
// an aborted run could bring old values back, so they go too; removing a file that does not exist
// is no error.
void RemoveStore(const std::filesystem::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + suffix);
    }
}

// Seven records, the first five offered.
std::vector<NewLevelData> Catalogue() {
    std::vector<NewLevelData> levels;
    for (int i = 0; i < 7; ++i) {
        NewLevelData level;
        level.Name = "Song " + std::to_string(i);
        level.isDataLoaded = i < 5;
        levels.push_back(level);
    }
    return levels;
}

// Members are destroyed in reverse order, so the engine goes before the store it was given. The
// scene owns the component; songs only points at it.
struct SongsDataUpdaterTest : ::testing::Test {
    std::filesystem::path storePath =
        StorePath(::testing::UnitTest::GetInstance()->current_test_info()->name());
    PlayerPrefs prefs;
    Engine engine;
    SongsDataUpdater* songs = nullptr;

    void SetUp() override {
        RemoveStore(storePath);
        prefs.Open(storePath.string());
        engine.Provide<PlayerPrefs>(&prefs);
        songs = engine.scene().CreateObject("Songs")->AddComponent<SongsDataUpdater>();
        songs->allLevelData = Catalogue();
    }
    void TearDown() override {
        // The engine stops while its store is still open, and the files go last.
        // RestartKeepsTheCurrentSong has already done the first two steps itself, so both must
        // tolerate a second call.
        engine.Shutdown();
        prefs.Close();
        RemoveStore(storePath);
    }
};

TEST_F(SongsDataUpdaterTest, CurrentSongFollowsMusicAtOnce) {
    EXPECT_EQ(SongsDataUpdater::Instance, songs);
    EXPECT_FALSE(prefs.HasKey(PrefKeys::Music));
    EXPECT_EQ(songs->GetCurrentSongData(), &songs->allLevelData[0]) << "first launch";

    // 6 is past the five offered records but inside the list of seven, and still counts as a valid
    // choice.
    for (int music : {3, 6, 0, 4}) {
        prefs.SetInt(PrefKeys::Music, music);  // no frame in between
        EXPECT_EQ(songs->GetCurrentSongData(), &songs->allLevelData[music]);
        EXPECT_EQ(songs->CurrentSongIndex(), music);
    }
}

TEST_F(SongsDataUpdaterTest, MusicOutsideTheListFallsBackToTheFirstSong) {
    LogCapture log;
    for (int bad : {-1, 7, 1000}) {
        prefs.SetInt(PrefKeys::Music, bad);
        for (int call = 0; call < 3; ++call) {  // disk set-up asks once per disk
            EXPECT_EQ(songs->GetCurrentSongData(), &songs->allLevelData[0]) << bad;
        }
        // Three lookups with one bad value give one line; a different bad value is reported anew,
        // hence three entries in total below.
        EXPECT_EQ(log.Count("SongsDataUpdater: stored \"Music\" " + std::to_string(bad) +
                            " is outside the catalogue of 7 songs; using song 0"),
                  1);
    }
    prefs.SetInt(PrefKeys::Music, 2);
    EXPECT_EQ(songs->GetCurrentSongData(), &songs->allLevelData[2]);
    EXPECT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(prefs.GetInt(PrefKeys::Music), 2) << "the stored value is not rewritten";
}

TEST_F(SongsDataUpdaterTest, EmptyCatalogueHasNoCurrentSong) {
    songs->allLevelData.clear();
    LogCapture log;
    EXPECT_EQ(songs->GetCurrentSongData(), nullptr);
    EXPECT_EQ(songs->GetCurrentSongData(), nullptr);
    EXPECT_EQ(songs->CurrentSongIndex(), -1);
    EXPECT_EQ(log.Count("SongsDataUpdater: the catalogue is empty; there is no current song"), 1);
}

TEST_F(SongsDataUpdaterTest, SecondInstanceDestroysItsOwnObject) {
    GameObject* second = engine.scene().CreateObject("Songs (copy)");
    second->AddComponent<SongsDataUpdater>();
    engine.RunFrames(1);
    EXPECT_EQ(SongsDataUpdater::Instance, songs);
    EXPECT_EQ(engine.scene().Find("Songs (copy)"), nullptr);
    EXPECT_NE(engine.scene().Find("Songs"), nullptr);

    // Destroying the first object must clear Instance. The songs pointer dangles after the next
    // frame and is not used again.
    engine.scene().Destroy(&songs->gameObject());
    engine.RunFrames(1);
    EXPECT_EQ(SongsDataUpdater::Instance, nullptr);
}

TEST_F(SongsDataUpdaterTest, LookUpByNameTakesTheFirstExactMatch) {
    // Records 1 and 5 now share a name and the lower index wins. Record 6 is found although it is
    // not offered.
    songs->allLevelData[5].Name = "Song 1";
    EXPECT_EQ(songs->FindByName("Song 1"), &songs->allLevelData[1]);
    EXPECT_EQ(songs->FindByName("Song 6"), &songs->allLevelData[6]);
    EXPECT_EQ(songs->FindByName("song 1"), nullptr);
    EXPECT_EQ(songs->FindByName(""), nullptr);
}

TEST_F(SongsDataUpdaterTest, FiveOfferedSongsWrapAfterTheLast) {
    ASSERT_EQ(songs->OfferedCount(), 5);
    // The finish screen's next-song rule, as the flow controller applies it.
    const auto next = [&](int m) { return m == songs->OfferedCount() - 1 ? 0 : m + 1; };
    // With five offered, 4 is the last index and wraps to 0, so records 5 and 6 are not reached.
    EXPECT_EQ(next(4), 0);
    EXPECT_EQ(next(2), 3);
}

TEST_F(SongsDataUpdaterTest, RestartKeepsTheCurrentSong) {
    prefs.SetInt(PrefKeys::Music, 4);
    prefs.CommitFrame();
    engine.Shutdown();  // the app quits
    prefs.Close();
    // Instance has to be empty here, or the component added below would count as a second one and
    // destroy its own object.
    ASSERT_EQ(SongsDataUpdater::Instance, nullptr);

    PlayerPrefs reopened(storePath.string());
    Engine restarted;
    restarted.Provide<PlayerPrefs>(&reopened);
    auto* again = restarted.scene().CreateObject("Songs")->AddComponent<SongsDataUpdater>();
    again->allLevelData = Catalogue();
    EXPECT_EQ(SongsDataUpdater::Instance, again);
    EXPECT_EQ(again->GetCurrentSongData(), &again->allLevelData[4]);
    restarted.Shutdown();
}

TEST(SongsDataUpdaterWithoutStore, ReadsSongZeroAndSaysSo) {
    // No PlayerPrefs is provided to this engine, so the lookup has no index to read.
    Engine engine;
    auto* songs = engine.scene().CreateObject("Songs")->AddComponent<SongsDataUpdater>();
    songs->allLevelData = Catalogue();
    LogCapture log;
    EXPECT_EQ(songs->GetCurrentSongData(), &songs->allLevelData[0]);
    EXPECT_EQ(songs->GetCurrentSongData(), &songs->allLevelData[0]);
    EXPECT_EQ(log.Count("SongsDataUpdater: no preferences store; the current song is song 0"), 1);
    engine.Shutdown();
}

}  // namespace
