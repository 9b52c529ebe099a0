// The bundled content as songgen made it: the catalogue, the songs and their levels, read
// and decoded by the game's own catalogue loader and MP3 decoder.

#include "content/CatalogueFile.h"
#include "data/NewLevelData.h"
#include "platform/media/AudioDecoder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

using namespace orbitune;

namespace {

namespace fs = std::filesystem;

// ORBITUNE_SOURCE_DIR is a path set at compile time, so these tests read the assets in the source
// tree wherever they are run from.
const fs::path kAssets = fs::path(ORBITUNE_SOURCE_DIR) / "assets";
const fs::path kContent = kAssets / "content";

constexpr double kAimMargin = 10.0;  // a player aims this far inside a score area
// The turning speed, in degrees a second, that a level may ask of the player. At a gap of 0.35 s
// it allows a turn of 140 degrees.
constexpr double kTurnPerSecond = 400.0;

// std::fmod keeps the sign of its first argument, so a negative angle needs the extra 360: -40
// stays -40 and becomes 320, while 400 becomes 40.
double Wrap(double angle) {
    angle = std::fmod(angle, 360.0);
    return angle < 0.0 ? angle + 360.0 : angle;
}

// Where a run turns the ball controller to, as the scene is tuned.
double BallStart() {
    std::ifstream in(kAssets / "scene" / "tuning.json");
    // With exceptions off, a missing or broken file parses to a discarded value, and value()
    // throws on that. The 0.0 therefore stands in only for an absent key, not for an unreadable
    // file.
    const nlohmann::json tuning = nlohmann::json::parse(in, nullptr, false);
    return Wrap(tuning.value("ballStartAngle", 0.0));
}

// The ring angle a ball at `ball` meets on a disk, as the hit judgement computes it.
double RingAngle(double ball, const NewDiskData& disk) {
    // The fold below 180 is undone by the inner Wrap, so the result equals Wrap(ball - rotation +
    // 130). With rotation 90 and ball 0: turn 50, then 0 - 50 + 90 = 40.
    const double turn = disk.rotation - 40.0;
    const double shader = turn > 180.0 ? turn - 360.0 : turn;
    return Wrap(ball - Wrap(shader) + 90.0);
}

// Smallest turn from `ball` to an angle that meets the disk's score area with a margin.
double TurnToMeet(double ball, const NewDiskData& disk, double& landing) {
    // Tries the whole circle in half-degree steps. With rotation 0, an area of 60 and the ball at
    // 0, ring angles 10 to 50 are accepted, which are candidates 240 to 280; 280 is nearest, so
    // the turn is 80 and landing is 280. If no candidate fits, 1e9 is returned and landing keeps
    // the caller's value.
    double best = 1e9;
    for (int step = 0; step < 720; ++step) {
        const double candidate = step * 0.5;
        const double a = RingAngle(candidate, disk);
        if (a < kAimMargin || a > disk.areaAngle - kAimMargin) {
            continue;
        }
        double turn = std::abs(Wrap(candidate - ball));
        // The ball may turn either way, so the shorter one counts: from 10 to 350 is 340 one way
        // and 20 the other.
        turn = std::min(turn, 360.0 - turn);
        if (turn < best) {
            best = turn;
            landing = candidate;
        }
    }
    return best;
}

DecodeResult Decode(const std::string& contentLink) {
    return AudioDecoder::LoadMp3File((kContent / contentLink).string());
}

// Loads the catalogue once for the suite and shares it among the tests, which get at it only
// through the const Levels(). The suite owns the pointer: it is valid from SetUpTestSuite until
// TearDownTestSuite deletes it.
class SonggenContent : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        catalogue_ = new CatalogueLoadResult(CatalogueFile::Load(kAssets));
    }
    static void TearDownTestSuite() {
        delete catalogue_;
        catalogue_ = nullptr;
    }
    static const std::vector<NewLevelData>& Levels() { return catalogue_->levels; }

  private:
    static CatalogueLoadResult* catalogue_;
};

CatalogueLoadResult* SonggenContent::catalogue_ = nullptr;

TEST_F(SonggenContent, CatalogueOffersEverySongWithItsMedia) {
    ASSERT_GE(Levels().size(), 5u);
    std::set<std::string> names;
    int overridden = 0;
    for (size_t i = 0; i < Levels().size(); ++i) {
        const NewLevelData& level = Levels()[i];
        SCOPED_TRACE(level.Name);
        EXPECT_TRUE(level.isDataLoaded);
        // Only the first song is marked as a local clip; its extra audioClipPath is looked up
        // below under assets, not under assets/content like the links.
        EXPECT_EQ(level.isClipLoadedFromLocal, i == 0);
        // insert() reports false for a name already in the set, so two songs with one name fail
        // here.
        EXPECT_TRUE(names.insert(level.Name).second);
        EXPECT_FALSE(level.Artist_Name.empty());
        // The price follows from the place in the catalogue: 0, 200, 400 and so on. Reordering the
        // songs changes what each must cost.
        EXPECT_EQ(level.Cost, static_cast<int>(i) * 200);
        for (const std::string& link : {level.Audio_Link, level.Clip_Link, level.Image_Link}) {
            EXPECT_TRUE(fs::path(link).is_relative()) << link;
            EXPECT_TRUE(fs::is_regular_file(kContent / link)) << link;
        }
        if (i == 0) {
            EXPECT_TRUE(fs::is_regular_file(kAssets / level.audioClipPath)) << level.audioClipPath;
        }
        EXPECT_GE(level.NoteTime, 1.5f);
        EXPECT_LE(level.NoteTime, 2.5f);
        // A negative value in either field counts the level, and one with both negative counts
        // once. Exactly one level of the catalogue must be like that.
        if (level.sameSupplySpace < 0 || level.sameSupplyNumber < 0) {
            ++overridden;
        }
    }
    EXPECT_EQ(overridden, 1);
}

TEST_F(SonggenContent, SongsDecodeWholeAndTheirDisksFitInside) {
    for (const NewLevelData& level : Levels()) {
        SCOPED_TRACE(level.Name);
        const DecodeResult song = Decode(level.Audio_Link);
        // The clip is used right below, so a failed decode has to end the test here and not merely
        // be noted.
        ASSERT_TRUE(song.ok()) << song.error;
        EXPECT_EQ(song.clip->frequency(), 44100);
        EXPECT_EQ(song.clip->channels(), 2);
        EXPECT_GE(song.clip->length(), 60.0);
        EXPECT_LE(song.clip->length(), 150.0);
        const DecodeResult preview = Decode(level.Clip_Link);
        ASSERT_TRUE(preview.ok()) << preview.error;
        EXPECT_GE(preview.clip->length(), 15.0);
        EXPECT_LE(preview.clip->length(), 20.0);

        const std::vector<NewDiskData>& disks = level.allDiskData;
        ASSERT_FALSE(disks.empty());
        EXPECT_LE(disks.size(), 400u);
        // The first disk may not be due before NoteTime has passed since the start of the song.
        EXPECT_GE(disks.front().timeStamp, level.NoteTime);
        // The song ends at 0.999 of its length; every disk must arrive before that.
        EXPECT_LT(disks.back().timeStamp, 0.999 * song.clip->length());
        for (size_t i = 1; i < disks.size(); ++i) {
            // This also proves that the disks are in time order, since a step back gives a
            // negative gap; front() and back() above are then the earliest and the latest. The
            // bound lies just under 0.35, so a gap of 0.35 that float subtraction leaves slightly
            // short still passes.
            EXPECT_GE(disks[i].timeStamp - disks[i - 1].timeStamp, 0.3495f) << "disk " << i;
        }
    }
}

TEST_F(SonggenContent, EveryDiskCanBeMetInTime) {
    for (const NewLevelData& level : Levels()) {
        SCOPED_TRACE(level.Name);
        double ball = BallStart();
        double last = 0.0;
        for (size_t i = 0; i < level.allDiskData.size(); ++i) {
            const NewDiskData& disk = level.allDiskData[i];
            if (disk.areaAngle == 360) {
                // Skipping leaves `last` alone too, so the time on both sides of a changer adds
                // up: disks at 2.0 and 3.0 with a changer at 2.5 between them leave a full second
                // to turn.
                continue;  // a colour changer meets the ball wherever it is
            }
            double landing = ball;
            const double turn = TurnToMeet(ball, disk, landing);
            // TurnToMeet's 1e9 means that no angle fits. Stopping here keeps a landing that was
            // never set from being carried on to the next disk.
            ASSERT_LT(turn, 1e8) << "disk " << i << " has no reachable score area";
            EXPECT_LE(turn, kTurnPerSecond * (disk.timeStamp - last)) << "disk " << i;
            ball = landing;
            last = disk.timeStamp;
        }
    }
}

TEST_F(SonggenContent, LevelsUseEveryKindOfDisk) {
    for (const NewLevelData& level : Levels()) {
        SCOPED_TRACE(level.Name);
        int changers = 0;
        std::set<int> obstacles;
        std::set<int> spaces;
        std::set<int> areas;
        for (const NewDiskData& disk : level.allDiskData) {
            EXPECT_EQ(std::fmod(disk.rotation, 5.0f), 0.0f);
            EXPECT_GE(disk.rotation, 0.0f);
            EXPECT_LT(disk.rotation, 360.0f);
            // An area of 360 marks a colour changer. It is counted apart, as it would break the
            // limit of 180 below and put its own values into the sets.
            if (disk.areaAngle == 360) {
                ++changers;
                continue;
            }
            EXPECT_EQ(disk.areaAngle % 5, 0);
            EXPECT_GE(disk.areaAngle, 60);
            EXPECT_LE(disk.areaAngle, 180);
            obstacles.insert(disk.supplyNumber);
            spaces.insert(disk.supplySpace);
            areas.insert(disk.areaAngle);
        }
        EXPECT_GE(changers, 3);
        // Comparing whole sets asks for two things at once: each of the four values occurs in the
        // level, and no other value does.
        EXPECT_EQ(obstacles, (std::set<int>{0, 1, 2, 3}));
        EXPECT_GE(spaces.size(), 3u);
        EXPECT_GE(areas.size(), 5u);
    }
}

TEST_F(SonggenContent, SoundSlotsHaveShortClips) {
    for (const char* name :
         {"game-over", "button-click", "resume", "countdown-tick", "finish-fanfare"}) {
        SCOPED_TRACE(name);
        // These clips lie in assets/sounds, outside the content folder that Decode() starts from,
        // so the decoder is called directly.
        const DecodeResult sound =
            AudioDecoder::LoadMp3File((kAssets / "sounds" / (std::string(name) + ".mp3")).string());
        ASSERT_TRUE(sound.ok()) << sound.error;
        EXPECT_GT(sound.clip->length(), 0.03);
        EXPECT_LT(sound.clip->length(), 4.0);
    }
}

}  // namespace
