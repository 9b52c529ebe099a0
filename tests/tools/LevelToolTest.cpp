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
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orbitune;

// Drives the level executable through a shell and judges it by its exit status, its printed text
// and the files it leaves, then reads those files back with the game's own classes. Level runs one
// command; ReadText and WriteText carry the bytes on either side of it. Each test works in a
// folder of its own that LevelToolTest makes and removes. Some tests also call MusicLevelDesigner
// in process, where they need the analysis behind a level. ExchangeLevel supplies small levels for
// the validation cases, and Unheld predicts which conversions must be refused.
const fs::path Assets = fs::path(ORBITUNE_SOURCE_DIR) / "assets";
const char* const Songs[] = {"glass-horizon", "slow-tide-tapes", "ring-runner", "pixel-comet",
                             "ion-drift"};

// A status of -1 means there was no exit code to read: the command could not be started or did not
// end by exiting.
struct ToolRun {
    int status = -1;
    std::string output;
};

// The arguments are pasted into a shell command as they stand, so a path containing a space would
// arrive as two arguments. Standard error is joined to standard output, so a test finds a message
// whichever of the two it was printed to.
ToolRun Level(const std::string& arguments) {
    const std::string command = std::string(ORBITUNE_LEVEL_EXE) + " " + arguments + " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 1024> buffer{};
    // Reading goes on to the end of the output before pclose waits for the command, so a long
    // report cannot fill the pipe and block it. A line longer than the buffer arrives in pieces,
    // which the appending joins again.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) {
        run.output += buffer.data();
    }
    // pclose gives a wait status, not the exit code itself: on Linux an exit with 2 comes back as
    // 512. The -1 used for a failed popen does not count as an exit, so it ends as status -1.
    const int raw = pipe ? pclose(pipe) : -1;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Binary mode keeps every byte, which the byte-for-byte comparisons and the MP3 data need. A file
// that cannot be opened gives an empty string and no error, so check that the file was written
// before comparing two results.
std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the file is complete before a
// following Level call opens it. Earlier content is replaced.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct LevelToolTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The folder carries the test's name, so tests run at the same time in separate processes
        // do not touch each other's files.
        dir = fs::path(ORBITUNE_TEST_BINARY_DIR) /
              ("level-tool-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that died before TearDown may have left its folder, and an old output file there
        // would upset the checks that nothing was written.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(LevelToolTest, ValidatePrintsEveryProblemWithItsListPositionAndText) {
    const fs::path broken = dir / "broken.json";
    // Positions count from 0. The type list has "x" at position 1, the supply numbers stop after
    // two of three pieces, so position 2 is missing, and the rotation at position 1 has two
    // decimal points. All three must come from one run, so validate may not stop at the first
    // problem.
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
    // The searched text is 12 characters long, so the insertion lands right behind the colon and
    // puts a 9 before the first disk's time: 3.5 would become 93.5. The file stays valid JSON, but
    // the stored disk no longer agrees with the lists.
    const size_t at = asset.find("\"timeStamp\":");
    ASSERT_NE(at, std::string::npos);
    asset.insert(at + 12, "9");
    WriteText(dir / "edited.json", asset);
    const ToolRun edited = Level("validate " + (dir / "edited.json").string());
    EXPECT_EQ(edited.status, 1);
    EXPECT_NE(edited.output.find("allDiskData[0] differs"), std::string::npos) << edited.output;

    // Status 1 is for a file that is missing or fails its check; status 2 is for a command line
    // that cannot be carried out, such as no file or an unknown command.
    EXPECT_EQ(Level("validate " + (dir / "missing.json").string()).status, 1);
    EXPECT_EQ(Level("validate").status, 2);
    EXPECT_EQ(Level("frobnicate").status, 2);
}

TEST_F(LevelToolTest, ConvertsBetweenTheTextTheJsonAndTheAsset) {
    const fs::path bundled = Assets / "levels" / "ring-runner.json";
    const LevelReadResult original = LevelAsset::ReadFile(bundled);
    ASSERT_TRUE(original);
    // The text form has no place for the level's name and the other fields outside the disks.
    // Without --drop-fields the tool refuses such a conversion instead of losing them.
    ASSERT_EQ(Level("convert --to text --drop-fields " + bundled.string() + " -o " +
                    (dir / "l.txt").string())
                  .status,
              0);
    const std::string text = ReadText(dir / "l.txt");
    // Ten tabs separate eleven columns, so the count shows one full row for each disk.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'),
              static_cast<long>(original->allDiskData.size() * 10));
    // The name was dropped on the way to text, so it has to come from --name. The disks are what
    // the text carried, and they must come back equal.
    const ToolRun toAsset = Level("convert --to asset --name Back " + (dir / "l.txt").string() +
                                  " -o " + (dir / "back.json").string());
    ASSERT_EQ(toAsset.status, 0) << toAsset.output;
    const LevelReadResult back = LevelAsset::ReadFile(dir / "back.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, "Back");
    EXPECT_EQ(back->allDiskData, original->allDiskData);

    // The JSON form does hold the name, so here it must survive although --drop-fields is given.
    const ToolRun toJson = Level("convert --to json --drop-fields " + bundled.string() + " -o " +
                                 (dir / "l.exchange.json").string());
    ASSERT_EQ(toJson.status, 0);
    const LevelReadResult exchanged =
        NewLevelData::FromJson(ReadText(dir / "l.exchange.json"), "exchange");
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
    // For the first four files the refusal has to name the file; the last one also pins the
    // reason. The cut and short files keep the song's beginning, so they look like a real MP3 at
    // first and must be refused for what is missing further on.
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
        // All cases share one output path, so a level written by one of them would fail the later
        // ones as well.
        EXPECT_FALSE(fs::exists(dir / "out.json"));
    }
    EXPECT_EQ(Level("from-mp3 " + (dir / "none.mp3").string()).status, 1);
    // A folder passes a plain check that the path exists, so it needs a refusal of its own.
    fs::create_directories(dir / "folder.mp3");
    const ToolRun folder = Level("from-mp3 " + (dir / "folder.mp3").string());
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.output.find("folder.mp3 is not a file"), std::string::npos) << folder.output;
    // No x.mp3 exists, which alone would give 1 as above. Getting 2 shows that the difficulty is
    // judged before the file is.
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
    // A window slides over the disks, which must be in time order: first moves up until the window
    // spans less than 60 s. With disks at 0, 30 and 60 s, the third pushes first to index 1 and
    // the count is 2. The inner loop ends at the latest when first reaches last, where the
    // difference is 0.
    for (size_t first = 0, last = 0; last < level.allDiskData.size(); ++last) {
        while (level.allDiskData[last].timeStamp - level.allDiskData[first].timeStamp >= 60.0) {
            ++first;
        }
        EXPECT_LE(last - first + 1, perMinute)
            << "in the minute before " << level.allDiskData[last].timeStamp;
    }
    // The angle from which the first turn is measured; after that, ball holds the centre of the
    // last score area met.
    double ball = 168.25;
    // A negative time means there has been no disk yet, so the first disk is not checked for
    // spacing.
    double last = -1.0;
    double lastPositional = -1.0;
    for (const NewDiskData& disk : level.allDiskData) {
        // A disk flies for NoteTime seconds, so an earlier arrival would need a release before the
        // song starts.
        EXPECT_GE(disk.timeStamp, level.NoteTime);
        EXPECT_LT(disk.timeStamp, songLength * 0.999);
        if (last >= 0.0) {
            EXPECT_GE(disk.timeStamp - last, MusicLevelDesigner::MinDiskGapSeconds - 0.01);
        }
        // An area of 360 is a colour changer, which the ball can meet at any angle. It counts for
        // the spacing between disks but leaves ball and lastPositional alone, so the next turn is
        // timed from the last disk that had a direction.
        if (disk.areaAngle == 360) {
            last = disk.timeStamp;
            continue;
        }
        const double centre = MusicLevelDesigner::ScoreAreaCentre(disk.rotation, disk.areaAngle);
        // The shorter way round between two angles. From 350 to 10: 10 - 350 + 540 = 200, less 180
        // is 20. From 10 to 350: 880 wraps to 160, less 180 is -20, and fabs makes it 20 again.
        // Without the wrap both would read as 340.
        double turn = std::fabs(std::fmod(centre - ball + 540.0, 360.0) - 180.0);
        // The first directed disk has none before it and is given 10 s, which puts its limit at
        // the 150 degree cap.
        const double dt = lastPositional < 0.0 ? 10.0 : disk.timeStamp - lastPositional;
        // Half a second allows 20 + 80 = 100 degrees, and the final 5 are slack. The cap takes
        // over from 0.8125 s on.
        EXPECT_LE(turn, std::min(150.0, 20.0 + 160.0 * dt) + 5.0) << "at " << disk.timeStamp;
        ball = centre;
        last = disk.timeStamp;
        lastPositional = disk.timeStamp;
    }
}

// ADD_FAILURE is used because the ASSERT macros cannot return from a function with a result. The
// caller therefore carries on with an empty list, in a test already marked as failed.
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
        // The pointer and size refer to the memory of bytes, so that string has to stay alive and
        // unchanged during the call.
        const MusicLevelResult made = MusicLevelDesigner::FromMp3(
            {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, song, options);
        ASSERT_TRUE(made) << made.error;
        const OnsetScore score = OnsetAnalyzer::Score(made.analysis.onsets, Truth(song), 0.05);
        // The score goes into the test report even when the test passes, so a slow decline can be
        // seen before it reaches the limits below.
        RecordProperty(std::string(song) + "_F", std::to_string(score.f()));
        // Measured: F 0.83 (slow-tide-tapes: pad and chord notes under a slow swell, and
        // its tape flutter) to 0.99; ion-drift's legato lead and its hats on every
        // sixteenth keep its recall at 0.79.
        EXPECT_GE(score.recall(), 0.75);
        EXPECT_GE(score.precision(), 0.85);
        // This limit is slightly tighter than the two above together: with F as the harmonic mean,
        // a recall of 0.75 and a precision of 0.85 give about 0.797, which fails.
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
        // A factor of 0.01 in amplitude is -40 dB. Full scale 32767 becomes 328 and samples below
        // 50 become 0, so the quiet copy also loses fine detail; with the second MP3 encoding,
        // that is why the disk counts are compared with a margin and not for equality.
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
        // Both results are checked before either level is dereferenced below, and the message
        // carries the error of whichever failed.
        ASSERT_TRUE(loud && soft) << loud.error << soft.error;
        const auto loudDisks = static_cast<double>(loud.level->allDiskData.size());
        const auto softDisks = static_cast<double>(soft.level->allDiskData.size());
        RecordProperty(std::string("disks_") + LevelDifficultyName(difficulty),
                       std::to_string(loud.level->allDiskData.size()) + " loud, " +
                           std::to_string(soft.level->allDiskData.size()) + " at -40 dB");
        // The margin follows the loud level's size: 200 disks would allow 190 to 210.
        EXPECT_NEAR(softDisks, loudDisks, 0.05 * loudDisks);
        ExpectPlayable(*soft.level, soft.analysis.length, difficulty);
    }
}

// A silent song is refused by name and no level is written.
TEST_F(LevelToolTest, FromMp3RefusesASilentSong) {
    // Thirty seconds of two-channel samples at 44100 a second, long enough that the refusal must
    // be for silence and not for a song too short.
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
    // The --truth file makes the tool score its onsets against the composed ones and print the
    // precision.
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
    // The second run has no --truth, so equal bytes also show that scoring changes the report and
    // not the level. Both runs were checked for status 0 first, since two unreadable files would
    // compare equal as well.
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
    // The two counts belong together: three disks in all, and all three playable, leaves no room
    // for a colour changer.
    EXPECT_EQ(three->allDiskData.size(), 3u);
    EXPECT_EQ(MusicLevelDesigner::PlayableDisks(*three), 3u);
}

}  // namespace

namespace {

// A small level in the exchange form; each case changes what it is about.
struct ExchangeLevel {
    // Kept as text so that a case can put in any number, such as -1. The defaults form a level
    // that passes even --strict, so what a case reports comes from its own change.
    std::string noteTime = "2";
    std::string types = "1 1 1 ";
    std::string areas = "90 90 90 ";
    std::string rotations = "0 0 0 ";
    std::string numbers = "0 0 0 ";
    std::string spaces = "30 30 30 ";
    // Times are in milliseconds: with a note time of 2 s, the first disk arrives at 3 s and is
    // released at 1 s. Each entry needs its trailing space, because Zeros counts spaces to find
    // the number of disks.
    std::string times = "3000 4000 5000 ";
    int sameSupplySpace = 0;
    int sameSupplyNumber = 0;

    // The colour and rotation speed lists are filled with zeros to match the time list; the other
    // lists must be kept at the same length by whoever changes them. Strings go in without
    // escaping, so they may hold no quotes or backslashes.
    std::string Json() const {
        const std::string zeros = Zeros();
        return "{\"Name\":\"Case\",\"Artist_Name\":\"\",\"Image_Link\":\"\",\"Audio_Link\":\"\","
               "\"Clip_Link\":\"\",\"Cost\":0,\"NoteTime\":" +
               noteTime + ",\"allDiskTypeData\":\"" + types + "\",\"allDiskColorData\":\"" + zeros +
               "\",\"allSupplyNumberData\":\"" + numbers + "\",\"allSupplySpaceData\":\"" + spaces +
               "\",\"allRotationData\":\"" + rotations + "\",\"allRotationSpeedData\":\"" + zeros +
               "\",\"allAngleAreaData\":\"" + areas + "\",\"allTimeStampData\":\"" + times +
               "\",\"sameSupplySpace\":" + std::to_string(sameSupplySpace) +
               ",\"sameSupplyNumber\":" + std::to_string(sameSupplyNumber) + "}";
    }

  private:
    // As many zeros as the time list has disks.
    std::string Zeros() const {
        std::string out;
        // Each space ends one entry, so "3000 4000 5000 " gives "0 0 0 " and an empty time list
        // gives an empty one.
        for (char c : times) {
            out += c == ' ' ? "0 " : "";
        }
        return out;
    }
};

// Disks at one angle, the first at 3000 ms, with later times cut to whole milliseconds. Dense(300,
// 0.005) reaches about 4.5 s; with 2 s of flight its last disk leaves near 2.5 s, before the first
// lands at 3 s, so all 300 are in the air together.
ExchangeLevel Dense(int disks, double secondsApart) {
    ExchangeLevel level;
    level.types = level.areas = level.rotations = level.numbers = level.spaces = level.times = "";
    for (int i = 0; i < disks; ++i) {
        level.types += "1 ";
        level.areas += "90 ";
        level.rotations += "0 ";
        level.numbers += "0 ";
        level.spaces += "30 ";
        level.times += std::to_string(static_cast<int>(3000 + i * secondsApart * 1000)) + " ";
    }
    return level;
}

// An error expects 1 in both columns; a warning expects 0 and then 1. The message includes its
// "error: " or "warning: " prefix, so a problem reported at the wrong level fails too.
struct ValidateCase {
    const char* name;
    std::function<void(ExchangeLevel&)> change;
    int status;           // without --strict
    int strictStatus;     // with --strict
    const char* message;  // as printed after "<file>: "
};

}  // namespace

// Each error and warning of validate, with its words; errors fail, warnings fail only
// with --strict.
TEST_F(LevelToolTest, ValidateNamesEachErrorAndWarning) {
    const std::vector<ValidateCase> cases = {
        {"negative note time", [](ExchangeLevel& l) { l.noteTime = "-1"; }, 1, 1,
         "error: NoteTime is -1; the flight time of a disk must be a number of seconds above 0"},
        {"zero note time", [](ExchangeLevel& l) { l.noteTime = "0"; }, 1, 1,
         "error: NoteTime is 0; the flight time of a disk must be a number of seconds above 0"},
        {"negative time", [](ExchangeLevel& l) { l.times = "-500 4000 5000 "; }, 1, 1,
         "error: disk 0: its time -0.500 s is before the song starts"},
        {"unsorted times", [](ExchangeLevel& l) { l.times = "3000 5000 4000 "; }, 1, 1,
         "error: disk 2: its time 4.000 s comes before disk 1's 5.000 s; times must not go "
         "down"},
        {"no disks",
         [](ExchangeLevel& l) {
             l.types = l.areas = l.rotations = l.numbers = l.spaces = l.times = "";
         },
         1, 1, "error: no playable disk: the level has no disks"},
        {"only colour changers", [](ExchangeLevel& l) { l.areas = "360 360 0 "; }, 1, 1,
         "error: no playable disk: each of the 3 disks is a colour changer or has no score "
         "area"},
        {"more in flight than the pool", [](ExchangeLevel& l) { l = Dense(300, 0.005); }, 1, 1,
         "error: 300 disks are in flight at once from 1.000 s (disks 0 to 299); the pool holds "
         "240"},
        {"arrivals closer than a turn",
         [](ExchangeLevel& l) {
             // The centres lie 180 degrees apart, but each area is 90 wide, so 45 degrees on
             // either side need no turning and 90 remain. The third disk comes 1.9 s later, which
             // is ample for the way back.
             l.rotations = "0 180 0 ";
             l.times = "3000 3100 5000 ";
         },
         0, 1,
         "warning: disks 0 and 1 arrive 0.100 s apart; the ball needs 0.125 s to turn the 90 "
         "degrees between their score areas"},
        {"obstacles all round",
         [](ExchangeLevel& l) {
             // Only the middle disk loses its score area. The outer two stay playable, so the
             // level gets this warning and not the error for having no playable disk.
             l.areas = "90 0 90 ";
             l.numbers = "0 2 0 ";
             l.spaces = "30 0 30 ";
         },
         0, 1, "warning: disk 1: its obstacles cover the whole ring; the ball cannot get through"},
        {"the level's override closes the ring",
         [](ExchangeLevel& l) {
             l.areas = "90 0 90 ";
             l.numbers = "0 0 0 ";
             // The level's own number list is all zeros here, so the warning has to come from this
             // level-wide value: validate must judge the number in force, not the one in the list.
             l.sameSupplyNumber = -1;
             l.spaces = "30 0 30 ";
         },
         0, 1, "warning: disk 1: its obstacles cover the whole ring; the ball cannot get through"},
    };
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeLevel level;
        c.change(level);
        const fs::path file = dir / "case.json";
        WriteText(file, level.Json());
        const ToolRun run = Level("validate " + file.string());
        EXPECT_EQ(run.status, c.status) << run.output;
        // The file's path is part of the searched text, so the message must follow it directly.
        EXPECT_NE(run.output.find(file.string() + ": " + c.message), std::string::npos)
            << run.output;
        EXPECT_EQ(Level("validate --strict " + file.string()).status, c.strictStatus);
    }
    const fs::path good = dir / "good.json";
    WriteText(good, ExchangeLevel{}.Json());
    const ToolRun run = Level("validate --strict " + good.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(good.string() + ": ok, 3 disks"), std::string::npos) << run.output;
    // What a headless run once played a thousandth of.
    WriteText(good, Dense(100000, 0.002).Json());
    // With 2 s of flight and a disk every 2 ms, about 1000 are in the air at once, far over the
    // pool's 240, so this fails without --strict.
    EXPECT_EQ(Level("validate " + good.string()).status, 1);
}

namespace {

enum class LevelForm { Asset, Json, Text };
const LevelForm AllForms[] = {LevelForm::Asset, LevelForm::Json, LevelForm::Text};

// The same word serves as the argument of --to, as the file extension and as the form's name in
// the refusal message.
std::string Name(LevelForm form) {
    return form == LevelForm::Asset ? "asset" : form == LevelForm::Json ? "json" : "text";
}

// The fields of a level that the target form has no place for (or, for the text form,
// whose value it cannot carry).
std::vector<std::string> Unheld(const NewLevelData& level, LevelForm target) {
    // The fields must be added in the order in which the tool prints them, because the test looks
    // for the joined list word for word. That is why the text-only fields are added in separate
    // groups around audioClip. The asset form holds everything and gives an empty list.
    std::vector<std::string> out;
    if (target == LevelForm::Asset) {
        return out;
    }
    const auto add = [&out](bool set, const char* field) {
        if (set) {
            out.emplace_back(field);
        }
    };
    add(level.isClipLoadedFromLocal, "isClipLoadedFromLocal");
    add(level.isDataLoaded, "isDataLoaded");
    if (target == LevelForm::Text) {
        add(!level.Name.empty(), "Name");
        add(!level.Artist_Name.empty(), "Artist_Name");
        add(!level.Image_Link.empty(), "Image_Link");
        add(!level.Audio_Link.empty(), "Audio_Link");
    }
    add(!level.audioClipPath.empty(), "audioClip");
    if (target == LevelForm::Text) {
        add(!level.Clip_Link.empty(), "Clip_Link");
        add(level.Cost != 0, "Cost");
        // A field still at zero or empty counts as not set, so leaving it out loses nothing and is
        // no reason to refuse.
        add(level.NoteTime != 0.0f, "NoteTime");
        add(level.sameSupplySpace != 0, "sameSupplySpace");
        add(level.sameSupplyNumber != 0, "sameSupplyNumber");
    }
    add(!level.allTextFileData.empty(), "allTextFileData");
    return out;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

}  // namespace

// Every bundled level, in each form, through each other form and back: byte for byte
// where the middle form holds everything; refused, naming exactly the fields, where not.
TEST_F(LevelToolTest, EveryBundledLevelSurvivesEveryRoundTripItsFormsAllow) {
    for (const char* song : Songs) {
        const fs::path bundled = Assets / "levels" / (std::string(song) + ".json");
        const LevelReadResult original = LevelAsset::ReadFile(bundled);
        ASSERT_TRUE(original) << original.error;
        std::map<LevelForm, fs::path> start{{LevelForm::Asset, bundled}};
        // The other two starting files are made from the bundled asset, with --drop-fields because
        // it may carry fields they cannot hold. The losses happen here, before the round trips
        // being judged.
        for (LevelForm form : {LevelForm::Json, LevelForm::Text}) {
            start[form] = dir / (std::string(song) + ".start." + Name(form));
            ASSERT_EQ(Level("convert --drop-fields --to " + Name(form) + " " + bundled.string() +
                            " -o " + start[form].string())
                          .status,
                      0);
        }
        for (LevelForm from : AllForms) {
            // What a form must refuse depends on what the starting file still holds, not on the
            // bundled level: a text start has already lost its name, for one. Reading it through
            // the asset form shows exactly that, as the asset form drops nothing.
            const ToolRun read = Level("convert --to asset " + start[from].string() + " -o " +
                                       (dir / "start-as-asset.json").string());
            ASSERT_EQ(read.status, 0) << read.output;
            const LevelReadResult level = LevelAsset::ReadFile(dir / "start-as-asset.json");
            ASSERT_TRUE(level);
            for (LevelForm via : AllForms) {
                if (via == from) {
                    continue;
                }
                SCOPED_TRACE(std::string(song) + ": " + Name(from) + " -> " + Name(via) + " -> " +
                             Name(from));
                const fs::path middle = dir / ("middle." + Name(via));
                const fs::path back = dir / ("back." + Name(from));
                // The middle file's name is reused for each song and starting form, so one left by
                // an earlier trip would make the check that nothing was written fail.
                fs::remove(middle);
                const std::vector<std::string> unheld = Unheld(*level, via);
                // Without --drop-fields, the tool has to refuse as soon as one set field has no
                // place in the target.
                const ToolRun there = Level("convert --to " + Name(via) + " " +
                                            start[from].string() + " -o " + middle.string());
                if (!unheld.empty()) {
                    EXPECT_EQ(there.status, 1) << there.output;
                    EXPECT_NE(there.output.find("the " + Name(via) + " form cannot hold " +
                                                Joined(unheld) + "; nothing written"),
                              std::string::npos)
                        << there.output;
                    EXPECT_FALSE(fs::exists(middle));
                    continue;
                }
                ASSERT_EQ(there.status, 0) << there.output;
                const ToolRun home = Level("convert --to " + Name(from) + " " + middle.string() +
                                           " -o " + back.string());
                ASSERT_EQ(home.status, 0) << home.output;
                EXPECT_EQ(ReadText(back), ReadText(start[from]));
            }
        }
    }
}

// The text form's columns the game does not read stay with the asset, and its numbers
// keep their own spelling; the JSON form, which has no place for them, is refused.
TEST_F(LevelToolTest, AuthoringTextKeepsWhatTheGameDoesNotRead) {
    const std::string text =
        "1\t3000\t0\t45.50\t90\tmark\t0\tx\ty\t0\t30\textran"
        "2\t4000\t3\t90\t120\t\t0\t\t\t1\t30\n";
    WriteText(dir / "level.txt", text);
    // The text has no name or note time, so the options supply them. The asset then holds both,
    // which is why the way back to text needs --drop-fields.
    ASSERT_EQ(Level("convert --to asset --name T --note-time 2 " + (dir / "level.txt").string() +
                    " -o " + (dir / "level.json").string())
                  .status,
              0);
    ASSERT_EQ(Level("convert --to text --drop-fields " + (dir / "level.json").string() + " -o " +
                    (dir / "back.txt").string())
                  .status,
              0);
    // Comparing bytes is stricter than comparing disks: an angle of 45.50 written back as 45.5
    // would be the same number but fail here.
    EXPECT_EQ(ReadText(dir / "back.txt"), text);
    const ToolRun json = Level("convert --to json " + (dir / "level.txt").string());
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.output.find("the json form cannot hold allTextFileData"), std::string::npos)
        << json.output;
}
