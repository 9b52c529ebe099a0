// The level command line as a user runs it: the real executable on real files.

#include "data/LevelAsset.h"
#include "data/MusicLevelDesigner.h"
#include "data/NewLevelData.h"
#include "data/OnsetTruthFile.h"
#include "platform/AudioClip.h"
#include "platform/JsonText.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/OnsetAnalyzer.h"
#include "support/Mp3TestEncoder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace orbitune;

const fs::path Assets = fs::path(ORBITUNE_SOURCE_DIR) / "assets";
const char* const Songs[] = {"glass-horizon", "slow-tide-tapes", "ring-runner", "pixel-comet",
                             "ion-drift"};

struct ToolRun {
    int status = -1;
    std::string output;
};

ToolRun Level(const std::string& arguments) {
    const std::string command = std::string(ORBITUNE_LEVEL_EXE) + " " + arguments + " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 1024> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) {
        run.output += buffer.data();
    }
    const int raw = pipe ? pclose(pipe) : -1;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct LevelToolTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::path(ORBITUNE_TEST_BINARY_DIR) /
              ("level-tool-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(LevelToolTest, ValidatePrintsEveryProblemWithItsListPositionAndText) {
    const fs::path broken = dir / "broken.json";
    WriteText(broken, R"({"Name":"B","Artist_Name":"","Image_Link":"","Audio_Link":"",
        "Clip_Link":"","Cost":0,"NoteTime":2,"allDiskTypeData":"1 x 1 ",
        "allDiskColorData":"0 0 0 ","allSupplyNumberData":"0 0","allSupplySpaceData":"0 0 0 ",
        "allRotationData":"0 1.5.5 0 ","allRotationSpeedData":"0 0 0 ",
        "allAngleAreaData":"90 90 90 ","allTimeStampData":"1000 2000 3000 ",
        "sameSupplySpace":0,"sameSupplyNumber":0})");
    const ToolRun run = Level("validate " + broken.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("allDiskTypeData piece at position 1 is not an integer: \"x\""),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("allSupplyNumberData has no piece at position 2"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("allRotationData piece at position 1 is not a decimal number: "
                              "\"1.5.5\""),
              std::string::npos)
        << run.output;

    const fs::path bundled = Assets / "levels" / "glass-horizon.json";
    const ToolRun good = Level("validate " + bundled.string());
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_NE(good.output.find("ok, "), std::string::npos);

    // A stored disk list that no longer matches the lists is a problem too.
    std::string asset = ReadText(bundled);
    const size_t at = asset.find("\"timeStamp\":");
    ASSERT_NE(at, std::string::npos);
    asset.insert(at + 12, "9");
    WriteText(dir / "edited.json", asset);
    const ToolRun edited = Level("validate " + (dir / "edited.json").string());
    EXPECT_EQ(edited.status, 1);
    EXPECT_NE(edited.output.find("allDiskData[0] differs"), std::string::npos) << edited.output;

    EXPECT_EQ(Level("validate " + (dir / "missing.json").string()).status, 1);
    EXPECT_EQ(Level("validate").status, 2);
    EXPECT_EQ(Level("frobnicate").status, 2);
}

TEST_F(LevelToolTest, ConvertsBetweenTheTextTheJsonAndTheAsset) {
    const fs::path bundled = Assets / "levels" / "ring-runner.json";
    const LevelReadResult original = LevelAsset::ReadFile(bundled);
    ASSERT_TRUE(original);
    ASSERT_EQ(
        Level("convert --to text " + bundled.string() + " -o " + (dir / "l.txt").string()).status,
        0);
    const std::string text = ReadText(dir / "l.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'),
              static_cast<long>(original->allDiskData.size() * 10));
    const ToolRun toAsset = Level("convert --to asset --name Back " + (dir / "l.txt").string() +
                                  " -o " + (dir / "back.json").string());
    ASSERT_EQ(toAsset.status, 0) << toAsset.output;
    const LevelReadResult back = LevelAsset::ReadFile(dir / "back.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, "Back");
    EXPECT_EQ(back->allDiskData, original->allDiskData);

    const ToolRun toJson = Level("convert --to json " + bundled.string());
    ASSERT_EQ(toJson.status, 0);
    const LevelReadResult exchanged = NewLevelData::FromJson(toJson.output, "stdout");
    ASSERT_TRUE(exchanged);
    EXPECT_EQ(exchanged->allDiskData, original->allDiskData);
    EXPECT_EQ(exchanged->Name, original->Name);

    EXPECT_EQ(Level("convert " + bundled.string()).status, 2);  // no --to
}

TEST_F(LevelToolTest, FromMp3RefusesWhatIsNotAPlayableMp3) {
    const std::string song = ReadText(Assets / "content" / "songs" / "glass-horizon.mp3");
    struct Case {
        const char* file;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"page.mp3", "<html><body>Not found</body></html>", "page.mp3"},
        {"empty.mp3", "", "empty.mp3"},
        {"cut.mp3", song.substr(0, song.size() / 2), "cut.mp3"},
        {"short.mp3", song.substr(0, 4000), "short.mp3"},
        // Frames from the song's end, with no header: a real MP3 too short to play.
        {"tail.mp3", song.substr(song.size() - 3000), "tail.mp3 is too short for a level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteText(dir / c.file, c.bytes);
        const ToolRun run =
            Level("from-mp3 " + (dir / c.file).string() + " -o " + (dir / "out.json").string());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir / "out.json"));
    }
    EXPECT_EQ(Level("from-mp3 " + (dir / "none.mp3").string()).status, 1);
    fs::create_directories(dir / "folder.mp3");
    const ToolRun folder = Level("from-mp3 " + (dir / "folder.mp3").string());
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.output.find("folder.mp3 is not a file"), std::string::npos) << folder.output;
    EXPECT_EQ(Level("from-mp3 x.mp3 --difficulty brutal").status, 2);
}

// Every disk of a made level can be met: in order, spaced, inside the song, no minute
// holding more than the difficulty's cap, and never further from the last score area than
// the ball turns in the time between them.
void ExpectPlayable(const NewLevelData& level, double songLength,
                    LevelDifficulty difficulty = LevelDifficulty::Normal) {
    const auto perMinute = static_cast<size_t>(MusicLevelDesigner::MostDisksPerMinute(difficulty));
    ASSERT_FALSE(level.allDiskData.empty());
    EXPECT_GT(MusicLevelDesigner::PlayableDisks(level), 0u);
    for (size_t first = 0, last = 0; last < level.allDiskData.size(); ++last) {
        while (level.allDiskData[last].timeStamp - level.allDiskData[first].timeStamp >= 60.0) {
            ++first;
        }
        EXPECT_LE(last - first + 1, perMinute)
            << "in the minute before " << level.allDiskData[last].timeStamp;
    }
    double ball = 168.25;
    double last = -1.0;
    double lastPositional = -1.0;
    for (const NewDiskData& disk : level.allDiskData) {
        EXPECT_GE(disk.timeStamp, level.NoteTime);
        EXPECT_LT(disk.timeStamp, songLength * 0.999);
        if (last >= 0.0) {
            EXPECT_GE(disk.timeStamp - last, MusicLevelDesigner::MinDiskGapSeconds - 0.01);
        }
        if (disk.areaAngle == 360) {
            last = disk.timeStamp;
            continue;
        }
        const double centre = MusicLevelDesigner::ScoreAreaCentre(disk.rotation, disk.areaAngle);
        double turn = std::fabs(std::fmod(centre - ball + 540.0, 360.0) - 180.0);
        const double dt = lastPositional < 0.0 ? 10.0 : disk.timeStamp - lastPositional;
        EXPECT_LE(turn, std::min(150.0, 20.0 + 160.0 * dt) + 5.0) << "at " << disk.timeStamp;
        ball = centre;
        last = disk.timeStamp;
        lastPositional = disk.timeStamp;
    }
}

std::vector<double> Truth(const std::string& song) {
    std::string error;
    const std::optional<OnsetTruthFile> truth =
        OnsetTruthFile::Read(Assets / "content" / "onsets" / (song + ".json"), error);
    if (!truth) {
        ADD_FAILURE() << error;
        return {};
    }
    return truth->all();
}

// Each bundled song against every onset it was composed with (drums, bass, chords, pads,
// arpeggios and melody), and the level made of it.
TEST_F(LevelToolTest, FromMp3FindsTheComposedOnsetsAndMakesAPlayableLevel) {
    for (const char* song : Songs) {
        SCOPED_TRACE(song);
        const std::string bytes =
            ReadText(Assets / "content" / "songs" / (std::string(song) + ".mp3"));
        MusicLevelOptions options;
        options.name = song;
        const MusicLevelResult made = MusicLevelDesigner::FromMp3(
            {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, song, options);
        ASSERT_TRUE(made) << made.error;
        const OnsetScore score = OnsetAnalyzer::Score(made.analysis.onsets, Truth(song), 0.05);
        RecordProperty(std::string(song) + "_F", std::to_string(score.f()));
        // Measured: F 0.83 (slow-tide-tapes: pad and chord notes under a slow swell, and
        // its tape flutter) to 0.99; ion-drift's legato lead and its hats on every
        // sixteenth keep its recall at 0.79.
        EXPECT_GE(score.recall(), 0.75);
        EXPECT_GE(score.precision(), 0.85);
        EXPECT_GE(score.f(), 0.8) << "precision " << score.precision() << " recall "
                                  << score.recall();
        ExpectPlayable(*made.level, made.analysis.length);
    }
}

// Loudness is the song's own: the same song mastered 40 dB quieter gets the same level,
// within 5 % of its disks, at every difficulty.
TEST_F(LevelToolTest, AQuietMasterGetsTheLevelOfALoudOne) {
    const DecodeResult decoded =
        AudioDecoder::LoadMp3File((Assets / "content" / "songs" / "ring-runner.mp3").string());
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    std::vector<int16_t> quiet(decoded.clip->data().begin(), decoded.clip->data().end());
    for (int16_t& v : quiet) {
        v = static_cast<int16_t>(std::lround(v * 0.01));
    }
    const std::vector<uint8_t> quietMp3 = test::EncodeMp3(quiet);
    const std::string loudMp3 = ReadText(Assets / "content" / "songs" / "ring-runner.mp3");
    for (LevelDifficulty difficulty :
         {LevelDifficulty::Easy, LevelDifficulty::Normal, LevelDifficulty::Hard}) {
        SCOPED_TRACE(LevelDifficultyName(difficulty));
        MusicLevelOptions options;
        options.difficulty = difficulty;
        const MusicLevelResult loud = MusicLevelDesigner::FromMp3(
            {reinterpret_cast<const uint8_t*>(loudMp3.data()), loudMp3.size()}, "loud", options);
        const MusicLevelResult soft = MusicLevelDesigner::FromMp3(quietMp3, "quiet", options);
        ASSERT_TRUE(loud && soft) << loud.error << soft.error;
        const auto loudDisks = static_cast<double>(loud.level->allDiskData.size());
        const auto softDisks = static_cast<double>(soft.level->allDiskData.size());
        RecordProperty(std::string("disks_") + LevelDifficultyName(difficulty),
                       std::to_string(loud.level->allDiskData.size()) + " loud, " +
                           std::to_string(soft.level->allDiskData.size()) + " at -40 dB");
        EXPECT_NEAR(softDisks, loudDisks, 0.05 * loudDisks);
        ExpectPlayable(*soft.level, soft.analysis.length, difficulty);
    }
}

// A silent song is refused by name and no level is written.
TEST_F(LevelToolTest, FromMp3RefusesASilentSong) {
    const std::vector<uint8_t> silence =
        test::EncodeMp3(std::vector<int16_t>(static_cast<size_t>(30 * 44100 * 2), 0));
    WriteText(dir / "silence.mp3", std::string(silence.begin(), silence.end()));
    const ToolRun run = Level("from-mp3 " + (dir / "silence.mp3").string() + " -o " +
                              (dir / "silence.json").string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("silence.mp3 is silent"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "silence.json"));
}

TEST_F(LevelToolTest, FromMp3WritesALevelTheGameReads) {
    const fs::path mp3 = Assets / "content" / "songs" / "ion-drift.mp3";
    const fs::path out = dir / "ion.json";
    const ToolRun run = Level("from-mp3 " + mp3.string() + " -o " + out.string() +
                              " --difficulty hard --name Ion --truth " +
                              (Assets / "content" / "onsets" / "ion-drift.json").string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("precision "), std::string::npos);
    const LevelReadResult level = LevelAsset::ReadFile(out);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->Name, "Ion");
    EXPECT_EQ(Level("validate " + out.string()).status, 0);

    // The same audio gives the same level; an easier one has fewer disks.
    EXPECT_EQ(Level("from-mp3 " + mp3.string() + " -o " + (dir / "again.json").string() +
                    " --difficulty hard --name Ion")
                  .status,
              0);
    EXPECT_EQ(ReadText(dir / "again.json"), ReadText(out));
    ASSERT_EQ(Level("from-mp3 " + mp3.string() + " -o " + (dir / "easy.json").string() +
                    " --difficulty easy")
                  .status,
              0);
    const LevelReadResult easy = LevelAsset::ReadFile(dir / "easy.json");
    ASSERT_TRUE(easy);
    EXPECT_LT(easy->allDiskData.size(), level->allDiskData.size());

    // A level held to three disks has three to play, not three colour changers.
    ASSERT_EQ(
        Level("from-mp3 " + mp3.string() + " -o " + (dir / "three.json").string() + " --disks 3")
            .status,
        0);
    const LevelReadResult three = LevelAsset::ReadFile(dir / "three.json");
    ASSERT_TRUE(three);
    EXPECT_EQ(three->allDiskData.size(), 3u);
    EXPECT_EQ(MusicLevelDesigner::PlayableDisks(*three), 3u);
}

}  // namespace
