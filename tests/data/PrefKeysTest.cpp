/*
 * Pins the names and defaults of the stored keys, and checks that the key families for balls,
 * songs and best scores stay apart. A key constant carries its own default, which ReadPref returns
 * when the store has no value. Tests that need a restart open the same file twice, with the first
 * PlayerPrefs destroyed at the end of an inner block. Changing a name or a number here means that
 * values players already have stored would no longer be found.
 */
#include "data/PrefKeys.h"

#include "platform/Log.h"
#include "platform/io/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace orbitune {
namespace {

namespace fs = std::filesystem;

class PrefKeysTest : public ::testing::Test {
  protected:
    PrefKeysTest() {
        std::string pattern = (fs::temp_directory_path() / "orbitune-keys-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's writable buffer, and it
        // creates a directory unique to this test.
        _dir = mkdtemp(pattern.data());
    }
    ~PrefKeysTest() override {
        // The error_code form keeps a failed clean-up from throwing out of the destructor, which
        // would end the whole test run.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    std::string file() const { return (_dir / "prefs.sqlite3").string(); }

  private:
    fs::path _dir;
};

TEST_F(PrefKeysTest, AbsentKeysReadTheirDefaultsOnAFreshStore) {
    struct IntCase {
        IntKey key;
        const char* name;
        int32_t absent;
    };
    // FinishCount and FinishCountOfferTest share one stored name but differ in their default, 1
    // against 0. As the second is still absent after the first was read, this also shows that
    // reading a default does not store it.
    const IntCase ints[] = {
        {PrefKeys::Music, "Music", 0},
        {PrefKeys::Reward, "Reward", 0},
        {PrefKeys::Diamond, "Diamond", 0},
        {PrefKeys::HighScore, "HighScore", 0},
        {PrefKeys::CurrentBall, "CurrentBall", 0},
        {PrefKeys::ColorSetIndex, "ColorSetIndex", 0},
        {PrefKeys::Temp, "temp", 0},
        {PrefKeys::FinishCount, "FinishCount", 1},
        {PrefKeys::FinishCountOfferTest, "FinishCount", 0},
        {PrefKeys::ReviewTime, "ReviewTime", 0},
        {PrefKeys::SongCounter, "PLAYERPREFS_SONGCOUNTER", 0},
    };
    PlayerPrefs prefs(file());
    for (const IntCase& each : ints) {
        SCOPED_TRACE(each.name);
        EXPECT_STREQ(each.key.name, each.name);
        EXPECT_FALSE(prefs.HasKey(each.key));
        EXPECT_EQ(ReadPref(prefs, each.key), each.absent);
    }
    EXPECT_STREQ(PrefKeys::IsReviewGiven.name, "IsReviewGiven");
    EXPECT_STREQ(PrefKeys::IsFirstTime.name, "IsFirstTime");
    EXPECT_EQ(ReadPref(prefs, PrefKeys::IsReviewGiven), "");
    EXPECT_FALSE(prefs.HasKey(PrefKeys::IsFirstTime));
}

TEST_F(PrefKeysTest, FirstLaunchValuesReadBackAfterRestart) {
    {
        PlayerPrefs prefs(file());
        WritePref(prefs, PrefKeys::Music, 0);
        WritePref(prefs, PrefKeys::Reward, 1);
        WritePref(prefs, PrefKeys::ColorSetIndex, -1);
        WritePref(prefs, PrefKeys::IsReviewGiven, "no");
        WritePref(prefs, PrefKeys::ReviewTime, 0);
        WritePref(prefs, PrefKeys::IsFirstTime, "true");
        prefs.CommitFrame();
    }
    PlayerPrefs prefs(file());
    EXPECT_TRUE(prefs.HasKey(PrefKeys::Music));
    EXPECT_EQ(ReadPref(prefs, PrefKeys::Reward), 1);
    EXPECT_EQ(ReadPref(prefs, PrefKeys::ColorSetIndex), -1);
    EXPECT_EQ(ReadPref(prefs, PrefKeys::IsReviewGiven), "no");
    // A stored 0 reads the same as an absent key; only HasKey tells them apart.
    EXPECT_TRUE(prefs.HasKey(PrefKeys::ReviewTime));
    EXPECT_TRUE(prefs.HasKey(PrefKeys::IsFirstTime));
    EXPECT_FALSE(prefs.HasKey(PrefKeys::Diamond));
}

TEST_F(PrefKeysTest, DeletedColorSetIndexReadsZeroNotMinusOne) {
    {
        PlayerPrefs prefs(file());
        WritePref(prefs, PrefKeys::ColorSetIndex, -1);
        prefs.CommitFrame();
        // The delete comes after the last CommitFrame, yet must have reached the file by the time
        // the store closes. From then on the key's default of 0 applies, not the -1 written at
        // first launch.
        prefs.DeleteKey(PrefKeys::ColorSetIndex);
        EXPECT_EQ(ReadPref(prefs, PrefKeys::ColorSetIndex), 0);
    }
    PlayerPrefs prefs(file());
    EXPECT_FALSE(prefs.HasKey(PrefKeys::ColorSetIndex));
    EXPECT_EQ(ReadPref(prefs, PrefKeys::ColorSetIndex), 0);
}

TEST_F(PrefKeysTest, OwnershipFamiliesAreDecimalTextAndDoNotInterfere) {
    EXPECT_EQ(PrefKeys::BallOwned(0), "0");
    EXPECT_EQ(PrefKeys::BallOwned(7), "7");
    EXPECT_EQ(PrefKeys::BallOwned(49), "49");
    EXPECT_EQ(PrefKeys::SongOwned("Ring Runner"), "owned.Ring Runner");
    // What earlier versions stored, read once to carry it over.
    EXPECT_EQ(PrefKeys::SongOwnedAtPosition(0), "50");
    // Song positions start at 50, right after the last ball key, "49": position 150 gives 50 + 150
    // = "200".
    EXPECT_EQ(PrefKeys::SongOwnedAtPosition(1), "51");
    EXPECT_EQ(PrefKeys::SongOwnedAtPosition(150), "200");
    {
        PlayerPrefs prefs(file());
        prefs.SetInt(PrefKeys::SongOwnedAtPosition(0), 1);
        prefs.SetInt(PrefKeys::BallOwned(0), 1);
        prefs.SetInt(PrefKeys::BallOwned(1), 1);
        prefs.CommitFrame();
        prefs.DeleteKey(PrefKeys::BallOwned(1));
    }
    PlayerPrefs prefs(file());
    EXPECT_EQ(prefs.GetInt("50"), 1);
    EXPECT_EQ(prefs.GetInt("0"), 1);
    EXPECT_EQ(prefs.GetInt("1"), 0);
    EXPECT_EQ(prefs.GetInt("51"), 0);
}

TEST_F(PrefKeysTest, IndicesOutsideTheirFamilyGetNoKey) {
    PlayerPrefs prefs(file());
    prefs.SetInt("50", 1);  // song 0 owned
    // Written out as plain decimals, 50 and 57 would be the old keys of songs 0 and 7, so buying
    // such a ball would give away a song.
    for (int ball : {50, 57, -1}) {
        SCOPED_TRACE(ball);
        // A new capture for each ball, so that exactly one error is expected every time.
        LogCapture log;
        const std::string key = PrefKeys::BallOwned(ball);
        EXPECT_EQ(key, "");
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(prefs.GetInt(key), 0);  // reads as not owned
        prefs.SetInt(key, 1);             // and is never written
    }
    LogCapture log;
    EXPECT_EQ(PrefKeys::SongOwnedAtPosition(-1), "");
    EXPECT_EQ(PrefKeys::SongOwned(""), "");
    EXPECT_EQ(log.Entries().size(), 2u);
    // The one pending change is the "50" written at the top; the three writes with refused keys
    // added nothing.
    EXPECT_EQ(prefs.pendingChanges(), 1u);
    EXPECT_FALSE(prefs.HasKey(""));
    EXPECT_EQ(prefs.GetInt("50"), 1);
}

// Song names are whatever the catalogue and the player's files say, game key names
// included: each best lands on a key of its own and leaves the game's key alone.
TEST_F(PrefKeysTest, SongBestKeysNeverMeetTheGamesKeys) {
    // The names include real game keys, an old ownership key, a setting's key, and UTF-8 bytes
    // with quotes and a slash, which must pass into the key unchanged.
    const struct {
        const char* song;
        const char* key;
    } cases[] = {
        {"Glass Horizon", "best.Glass Horizon"},
        {"HighScore", "best.HighScore"},
        {"Music", "best.Music"},
        {"50", "best.50"},
        {"player.musicVolume", "best.player.musicVolume"},
        {"Caf\xc3\xa9 / \"Live\" (2)", "best.Caf\xc3\xa9 / \"Live\" (2)"},
    };
    {
        PlayerPrefs prefs(file());
        WritePref(prefs, PrefKeys::HighScore, 5);
        WritePref(prefs, PrefKeys::Music, 2);
        prefs.SetInt("50", 1);
        int best = 100;
        for (const auto& c : cases) {
            EXPECT_EQ(PrefKeys::SongBest(c.song), c.key);
            // Each song gets a different score, 101 to 106 in table order, so two songs sharing a
            // key would show up below. There is no CommitFrame in this block: closing the store
            // has to write the values out.
            prefs.SetInt(PrefKeys::SongBest(c.song), ++best);
        }
    }
    PlayerPrefs prefs(file());
    EXPECT_EQ(ReadPref(prefs, PrefKeys::HighScore), 5);
    EXPECT_EQ(ReadPref(prefs, PrefKeys::Music), 2);
    EXPECT_EQ(prefs.GetInt("50"), 1);
    // Reading back the fallback of -1 shows that the best of the song called "player.musicVolume"
    // did not land on the volume setting.
    EXPECT_EQ(prefs.GetFloat("player.musicVolume", -1.0f), -1.0f);
    // Starts from 100 again to repeat the same sequence of scores.
    int best = 100;
    for (const auto& c : cases) {
        EXPECT_EQ(prefs.GetInt(PrefKeys::SongBest(c.song)), ++best) << c.song;
    }
    LogCapture log;
    EXPECT_EQ(PrefKeys::SongBest(""), "");
    EXPECT_EQ(log.Entries().size(), 1u);
}

}  // namespace
}  // namespace orbitune
