#include "autoplay/ReplayResult.h"
#include "content/CatalogueFile.h"
#include "data/PrefKeys.h"
#include "data/Replay.h"
#include "platform/io/PlayerPrefs.h"
#include "replay/ReplayPlayer.h"
#include "support/KillableGame.h"
#include "support/Mp3TestEncoder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orbitune {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(ORBITUNE_TEST_BINARY_DIR) / "replay-playback";

// The last line the game printed to its standard output.
std::string LastLine(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string last;
    std::array<char, 1024> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) {
        last = buffer.data();
    }
    while (!last.empty() && last.back() == '\n') {
        last.pop_back();
    }
    return last;
}

// The last summary line the game printed.
std::string LastSummary(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string last;
    std::array<char, 1024> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) {
        if (std::string(buffer.data()).rfind("summary: ", 0) == 0) {
            last = buffer.data();
        }
    }
    while (!last.empty() && last.back() == '\n') {
        last.pop_back();
    }
    return last;
}

std::string WithoutWallTime(const std::string& line) {
    return line.substr(0, line.rfind(" wall_ms="));
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ReplayPlayer::Options SourceAssets() {
    return {std::string(ORBITUNE_SOURCE_DIR) + "/assets"};
}

// A song played by the bot headless, with its replay written beside it.
struct Recorded {
    std::string summary;  // less its wall time
    std::string bytes;
    fs::path file;
};

// The folder of a test's own recordings: tests run in parallel, each in its own process.
fs::path TestFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return kRoot / name;
}

Recorded RecordSong(int song, const std::string& controls = "touch") {
    const fs::path dir = TestFolder() / ("song-" + std::to_string(song) + "-" + controls);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "run.otr";
    const std::string line =
        LastLine(std::string(ORBITUNE_EXE) + " --headless --autoplay --song " +
                 std::to_string(song) + " --controls " + controls + " --data-dir " +
                 (dir / "data").string() + " --replay-out " + file.string() + " 2>/dev/null");
    EXPECT_EQ(line.rfind("summary: ", 0), 0u) << line;
    return {WithoutWallTime(line), ReadBytes(file), file};
}

class ReplayEverySong : public ::testing::TestWithParam<int> {};

// Played again, in the game's own process and from the command line, a replay gives its
// run's summary byte for byte (the wall time aside), and the result it claims.
TEST_P(ReplayEverySong, PlaysBackToTheRecordedSummary) {
    const Recorded recorded = RecordSong(GetParam());
    ASSERT_FALSE(recorded.bytes.empty());

    const ReplayResult played = ReplayPlayer::Play(recorded.bytes, SourceAssets());
    ASSERT_TRUE(played.played()) << played.error;
    EXPECT_EQ(DeterministicSummaryLine(played.summary), recorded.summary);
    EXPECT_TRUE(played.matchesClaim());

    const std::string line = LastLine(std::string(ORBITUNE_EXE) + " --headless --replay " +
                                      recorded.file.string() + " 2>/dev/null");
    EXPECT_EQ(WithoutWallTime(line), recorded.summary);
}

INSTANTIATE_TEST_SUITE_P(BundledSongs, ReplayEverySong, ::testing::Values(0, 1, 2, 3, 4));

// The second run of a session is paid a larger end-of-song award than a first launch's
// (the step grows with every finish): its replay carries the step and plays to its claim.
TEST(ReplaySession, ALaterRunOfASessionPlaysBackToItsClaim) {
    const fs::path dir = TestFolder();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "run.otr";
    const std::string line =
        LastLine(std::string(ORBITUNE_EXE) + " --headless --autoplay --runs 2 --data-dir " +
                 (dir / "data").string() + " --replay-out " + file.string() + " 2>/dev/null");
    Replay replay;
    ASSERT_EQ(Replay::Decode(ReadBytes(file), replay), "") << line;
    EXPECT_EQ(replay.rewardAtStart, 2);
    const ReplayResult played = ReplayPlayer::Play(replay, SourceAssets());
    ASSERT_TRUE(played.played()) << played.error;
    EXPECT_TRUE(played.matchesClaim()) << DeterministicSummaryLine(*played.result) << " vs "
                                       << DeterministicSummaryLine(*played.claim);
    EXPECT_EQ(DeterministicSummaryLine(played.summary), WithoutWallTime(line));
}

// A run steered with the arrow keys, and one with a controller's stick: each plays back to
// its summary, and what steered it is in the replay (with the keys and the stick taken
// out, the ball keeps still).
TEST(ReplayInput, RunsSteeredByKeysOrAControllerPlayBack) {
    for (const char* controls : {"keys", "controller"}) {
        SCOPED_TRACE(controls);
        const Recorded recorded = RecordSong(0, controls);
        ASSERT_FALSE(recorded.bytes.empty());
        const ReplayResult played = ReplayPlayer::Play(recorded.bytes, SourceAssets());
        ASSERT_TRUE(played.played()) << played.error;
        EXPECT_EQ(DeterministicSummaryLine(played.summary), recorded.summary);
        EXPECT_TRUE(played.matchesClaim());

        Replay replay;
        ASSERT_EQ(Replay::Decode(recorded.bytes, replay), "");
        bool steered = false;
        for (ReplayFrame& frame : replay.frames) {
            steered |= frame.keys != 0 || frame.stickX != 0.0f;
            frame.keys = 0;
            frame.stickX = 0.0f;
        }
        EXPECT_TRUE(steered);
        const ReplayResult still = ReplayPlayer::Play(replay.Encode(), SourceAssets());
        ASSERT_TRUE(still.played()) << still.error;
        EXPECT_FALSE(still.matchesClaim());
    }
}

// 40 s of a struck chord every half second, each ringing out: onsets enough for a level.
std::vector<int16_t> BeatSong() {
    constexpr int Rate = 44100;
    constexpr double Pi = 3.14159265358979323846;
    const auto frames = static_cast<std::size_t>(40.0 * Rate);
    std::vector<int16_t> pcm(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double since = std::fmod(t, 0.5);
        const double hz = (static_cast<int>(t / 2.0) % 2) ? 330.0 : 220.0;
        const double v = std::exp(-since * 9.0) *
                         (std::sin(2 * Pi * hz * t) + 0.5 * std::sin(2 * Pi * hz * 1.5 * t));
        const auto sample = static_cast<int16_t>(std::lround(0.4 * v * 32767.0));
        pcm[2 * i] = sample;
        pcm[2 * i + 1] = sample;
    }
    return pcm;
}

bool HasTool(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// The bot plays a player's own MP3 in a real window (SDL, with the dummy audio driver's
// clock, under Xvfb): its frames are the window's, the song's clock the sound card's.
// The replay, played headless over the same data folder, gives the window run's summary
// byte for byte: it is keyed by the level's content, and it carries the clock each frame
// heard.
TEST(ReplayWindow, AWindowRunOfAPlayersOwnSongPlaysBackExactly) {
    if (!HasTool("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    }
    const fs::path dir = kRoot / "window";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<uint8_t> mp3 = test::EncodeMp3(BeatSong());
    std::ofstream(dir / "beat.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    const std::string data = " --data-dir " + (dir / "data").string();
    const std::string watched =
        LastSummary("SDL_AUDIODRIVER=dummy timeout 300 xvfb-run -a -s '-screen 0 540x960x24' " +
                    std::string(ORBITUNE_EXE) + " --autoplay --watch --song-file " +
                    (dir / "beat.mp3").string() + data + " --replay-out " +
                    (dir / "run.otr").string() + " 2>/dev/null");
    ASSERT_NE(watched.find("result=finished"), std::string::npos) << watched;

    Replay replay;
    ASSERT_EQ(Replay::Decode(ReadBytes(dir / "run.otr"), replay), "");
    ASSERT_TRUE(replay.songClock);
    // The window's frames are its own lengths, not the virtual clock's steps.
    const bool uneven = std::any_of(replay.frames.begin(), replay.frames.end(),
                                    [](const ReplayFrame& f) { return f.seconds != 1.0 / 60.0; });
    EXPECT_TRUE(uneven);

    const std::string replayed = LastSummary(std::string(ORBITUNE_EXE) + " --headless --replay " +
                                             (dir / "run.otr").string() + data + " 2>/dev/null");
    EXPECT_EQ(WithoutWallTime(replayed), WithoutWallTime(watched));

    // Without the player's song the level is not here: refused, naming it.
    const std::string elsewhere =
        LastLine(std::string(ORBITUNE_EXE) + " --headless --replay " + (dir / "run.otr").string() +
                 " --data-dir " + (dir / "empty").string() + " 2>&1");
    EXPECT_NE(elsewhere.find("cannot be played: the replay is of song 5"), std::string::npos)
        << elsewhere;
}

// The last frame of a drag in the middle of the run: the finger lifts after it, so where it
// was on that frame decides the ball's angle until the next touch.
std::size_t LastFrameOfADrag(const Replay& replay) {
    for (std::size_t i = replay.frames.size() / 2; i + 1 < replay.frames.size(); ++i) {
        if (replay.frames[i].pointerDown && !replay.frames[i + 1].pointerDown) {
            return i;
        }
    }
    return 0;
}

TEST(ReplayInput, OneChangedInputGivesAnotherResult) {
    const Recorded recorded = RecordSong(0);
    Replay replay;
    ASSERT_EQ(Replay::Decode(recorded.bytes, replay), "");
    const std::size_t frame = LastFrameOfADrag(replay);
    ASSERT_GT(frame, 0u);
    // A quarter of the screen's width further: the ball turns 135 degrees more.
    ReplayFrame& changed = replay.frames[frame];
    changed.x += changed.x < 0.5f ? 0.25f : -0.25f;

    const ReplayResult played = ReplayPlayer::Play(replay, SourceAssets());
    ASSERT_TRUE(played.played()) << played.error;
    EXPECT_NE(DeterministicSummaryLine(played.summary), recorded.summary);
    EXPECT_FALSE(played.matchesClaim());
}

TEST(ReplayInput, ReplaysOfAnotherVersionOrLevelAreRefused) {
    const Recorded recorded = RecordSong(0);
    Replay replay;
    ASSERT_EQ(Replay::Decode(recorded.bytes, replay), "");

    Replay otherVersion = replay;
    otherVersion.gameVersion = "0.0.1";
    ReplayResult played = ReplayPlayer::Play(otherVersion, SourceAssets());
    EXPECT_NE(played.error.find("recorded by Orbitune 0.0.1"), std::string::npos) << played.error;

    Replay otherLevel = replay;
    otherLevel.levelHash = "00000000deadbeef";
    played = ReplayPlayer::Play(otherLevel, SourceAssets());
    EXPECT_NE(played.error.find("another level"), std::string::npos) << played.error;

    // A bundled song has its place: the same level claimed at another is not played.
    Replay noSuchSong = replay;
    noSuchSong.song = 400;
    played = ReplayPlayer::Play(noSuchSong, SourceAssets());
    EXPECT_NE(played.error.find("song 400"), std::string::npos) << played.error;

    played = ReplayPlayer::Play(std::string("not a replay"), SourceAssets());
    EXPECT_FALSE(played.played());

    // From the command line: the message names the file and the reason, exit status 1.
    const fs::path file = TestFolder() / "other-level.otr";
    std::ofstream(file, std::ios::binary) << otherLevel.Encode();
    const std::string command =
        std::string(ORBITUNE_EXE) + " --headless --replay " + file.string() + " 2>&1";
    EXPECT_NE(LastLine(command).find("cannot be played: the replay is of another level"),
              std::string::npos);
    EXPECT_NE(std::system((command + " >/dev/null").c_str()), 0);
}

struct Launched {
    std::string output;
    int status = -1;
};

Launched Launch(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    Launched out;
    std::array<char, 1024> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) {
        out.output += buffer.data();
    }
    const int raw = pipe ? pclose(pipe.release()) : -1;
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// A replay file goes into another player's store only once it has played to what it
// claims, and comes out again byte for byte; a forged one is refused, the store unchanged.
TEST(ReplayFiles, ImportedAfterPlayingAndExportedAsTheyWere) {
    const Recorded recorded = RecordSong(1);
    const fs::path dir = kRoot / "files";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string exe = std::string(ORBITUNE_EXE) + " --data-dir " + (dir / "data").string();

    Replay forged;
    ASSERT_EQ(Replay::Decode(recorded.bytes, forged), "");
    forged.claim->score += 50;
    std::ofstream(dir / "forged.otr", std::ios::binary) << forged.Encode();
    Launched out = Launch(exe + " --import-replay " + (dir / "forged.otr").string());
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.output.find("cannot be imported: it plays to summary: song=1"), std::string::npos)
        << out.output;
    out = Launch(exe + " --export-replay 1 best " + (dir / "out.otr").string());
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.output.find("no best replay of"), std::string::npos) << out.output;

    out = Launch(exe + " --import-replay " + recorded.file.string());
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("is now the best replay of"), std::string::npos) << out.output;
    const std::string name = CatalogueFile::Load(SourceAssets().assetsDir).levels.at(1).Name;
    out = Launch(exe + " --export-replay '" + name + "' best " + (dir / "out.otr").string());
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(ReadBytes(dir / "out.otr"), recorded.bytes);

    out = Launch(exe + " --import-replay " + (dir / "no-such.otr").string());
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.output.find("cannot be imported: it is not a file"), std::string::npos)
        << out.output;
}

// Runs played song after song over one store, each killed at a random moment (most land
// mid-song): the best replay kept before is there each time, byte for byte, and every
// kept best replay reads and has its score beside it.
TEST(ReplayStoreKill, AKilledRunLeavesTheBestReplayIntact) {
    const fs::path dataDir = TestFolder() / "data";
    fs::remove_all(dataDir.parent_path());
    const Recorded first = [&] {
        const std::string line =
            LastLine(std::string(ORBITUNE_EXE) + " --headless --autoplay --song 0 --data-dir " +
                     dataDir.string() + " 2>/dev/null");
        return Recorded{line, {}, {}};
    }();
    ASSERT_NE(first.summary.find("result=finished"), std::string::npos) << first.summary;
    const std::string bestKey =
        PrefKeys::BestReplay(CatalogueFile::Load(SourceAssets().assetsDir).levels.at(0).Name);
    const std::string bestBefore =
        PlayerPrefs((dataDir / "prefs.sqlite3").string()).GetString(bestKey);
    ASSERT_FALSE(bestBefore.empty());

    std::mt19937 random(29);
    int kills = 0;
    for (int round = 0; round < 8 && kills < 5; ++round) {
        test::KillableGame game(
            {"--headless", "--autoplay", "--runs", "20", "--data-dir", dataDir.string()});
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 2500)(random)));
        kills += game.Kill() ? 1 : 0;

        PlayerPrefs prefs((dataDir / "prefs.sqlite3").string());
        EXPECT_EQ(prefs.GetString(bestKey), bestBefore) << "round " << round;
        for (const NewLevelData& level : CatalogueFile::Load(SourceAssets().assetsDir).levels) {
            const std::string& song = level.Name;
            if (!prefs.HasKey(PrefKeys::BestReplay(song))) {
                continue;
            }
            Replay kept;
            ASSERT_EQ(Replay::DecodeText(prefs.GetString(PrefKeys::BestReplay(song)), kept), "")
                << song;
            ASSERT_TRUE(kept.claim);
            EXPECT_EQ(prefs.GetInt(PrefKeys::BestReplayScore(song), -1), kept.claim->score);
        }
    }
    EXPECT_GE(kills, 3);
}

}  // namespace
}  // namespace orbitune
