#include "content/PlayerSongLibrary.h"
#include "data/PrefKeys.h"
#include "platform/io/PlayerPrefs.h"
#include "support/Mp3TestEncoder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

struct CommandOutput {
    std::vector<std::string> lines;
    int status = -1;
};

// Runs a shell command to its end: every line it printed (standard error too) and its exit
// status.
CommandOutput Launch(const std::string& command) {
    CommandOutput out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) {
        out.lines.emplace_back(buffer.data());
    }
    const int raw = pipe ? pclose(pipe) : -1;
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

CommandOutput RunGameKeepingData(const std::string& arguments,
                                 const std::filesystem::path& dataDir) {
    return Launch(std::string(ORBITUNE_EXE) + " " + arguments + " --data-dir " + dataDir.string());
}

// The game over a fresh data folder of its own, removed afterwards.
CommandOutput RunGame(const std::string& arguments, const std::string& dataName) {
    const auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / dataName;
    std::filesystem::remove_all(dataDir);
    CommandOutput out = RunGameKeepingData(arguments, dataDir);
    std::filesystem::remove_all(dataDir);
    return out;
}

struct Summary {
    std::map<std::string, std::string> fields;
    int Int(const std::string& key) const { return std::stoi(fields.at(key)); }
};

// Runs the game's own command and reads its summary line.
Summary RunAutoplay(int song, bool steer) {
    const CommandOutput out = RunGame(
        "--headless --autoplay --song " + std::to_string(song) + (steer ? "" : " --no-steer"),
        "autoplay-" + std::to_string(song) + (steer ? "" : "-still"));
    const std::string last = out.lines.empty() ? "" : out.lines.back();
    Summary summary;
    std::regex field(R"((\w+)=(\S+))");
    EXPECT_EQ(last.rfind("summary: ", 0), 0u) << "last line: " << last;
    for (std::sregex_iterator it(last.begin(), last.end(), field), end; it != end; ++it) {
        summary.fields[(*it)[1]] = (*it)[2];
    }
    return summary;
}

class AutoplayEverySong : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayEverySong, BotFinishesWithHealthAndHitsWhileStillBallFails) {
    Summary played = RunAutoplay(GetParam(), true);
    ASSERT_EQ(played.fields["result"], "finished");
    EXPECT_GE(played.Int("health"), 5);
    int judged = played.Int("hits") + played.Int("misses") + played.Int("obstacles");
    ASSERT_GT(judged, 0);
    EXPECT_GE(played.Int("hits") * 100, judged * 95)
        << played.Int("hits") << " of " << judged << " score disks hit";

    Summary still = RunAutoplay(GetParam(), false);
    bool lost = still.fields["result"] == "gameover";
    EXPECT_TRUE(lost || still.Int("score") * 2 < played.Int("score"))
        << "keeping still scored " << still.Int("score") << " against " << played.Int("score");
}

INSTANTIATE_TEST_SUITE_P(BundledSongs, AutoplayEverySong, ::testing::Range(0, 5));

std::vector<std::string> Summaries(const CommandOutput& out) {
    std::vector<std::string> found;
    for (const auto& line : out.lines) {
        if (line.rfind("summary: ", 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// Four runs: after the third the free-ball offer comes up under an interstitial, which
// holds its card's scale-in until the ad is closed.
TEST(AutoplayRuns, ClicksThroughTheScreensFromLaunchToTheNextSong) {
    CommandOutput out = RunGame("--headless --autoplay --runs 4", "autoplay-runs");
    EXPECT_EQ(out.status, 0);
    auto summaries = Summaries(out);
    ASSERT_EQ(summaries.size(), 4u) << (out.lines.empty() ? "" : out.lines.back());
    const char* expected[] = {"diamonds=100 ", "diamonds=300 ", "diamonds=600 ", "diamonds=1000 "};
    for (size_t run = 0; run < 4; ++run) {
        const std::string result = "song=" + std::to_string(run) + " result=finished";
        EXPECT_NE(summaries[run].find(result), std::string::npos) << summaries[run];
        EXPECT_NE(summaries[run].find(expected[run]), std::string::npos) << summaries[run];
    }
}

// Eight runs that spend from a fresh install: the fifth finish brings the review sheet over
// the free-ball offer, and the bot must get past both. Both ways of the economy are taken:
// a song and a skin unlocked by a watched video before the first run, then purchases with
// diamonds. Every diamond is accounted for: each run pays out, each purchase takes exactly
// its price, a video takes nothing, and the balance is what is left.
TEST(AutoplayRuns, SpendingRunsBuyByVideoAndWithDiamondsAndEveryDiamondIsAccountedFor) {
    CommandOutput out = RunGame("--headless --autoplay --runs 8 --spend", "autoplay-spend");
    EXPECT_EQ(out.status, 0) << (out.lines.empty() ? "" : out.lines.back());
    const std::regex purchase(
        R"(^purchase: item=(song|ball):(\d+) price=(\d+) via=(diamonds|video) balance=(\d+)\n$)");
    const std::regex summary(R"(^summary: song=(\d+) result=finished .* diamonds=(\d+) .*\n$)");
    int balance = 0;
    int paidOut = 0;
    int spent = 0;
    int songsBought = 0;
    int runs = 0;
    std::map<std::string, int> byVideo;
    std::map<std::string, int> withDiamonds;
    std::string songByVideo;
    std::vector<std::string> songsPlayed;
    for (const std::string& line : out.lines) {
        std::smatch m;
        if (std::regex_match(line, m, purchase)) {
            const int price = std::stoi(m[3]);
            const bool video = m[4] == "video";
            if (video) {
                EXPECT_EQ(price, 0) << "a video costs no diamonds: " << line;
                ++byVideo[m[1]];
                if (m[1] == "song") {
                    songByVideo = m[2];
                }
            } else {
                EXPECT_GT(price, 0) << line;
                ++withDiamonds[m[1]];
                songsBought += m[1] == "song" ? 1 : 0;
            }
            balance -= price;
            spent += price;
            EXPECT_EQ(std::stoi(m[5]), balance) << line;
        } else if (std::regex_match(line, m, summary)) {
            const int payout = std::stoi(m[2]) - balance;
            EXPECT_GT(payout, 0) << line;
            EXPECT_EQ(payout % 100, 0) << line;
            paidOut += payout;
            balance = std::stoi(m[2]);
            songsPlayed.push_back(m[1]);
            ++runs;
        } else {
            EXPECT_EQ(line.rfind("summary: ", 0), std::string::npos) << "not finished: " << line;
        }
    }
    EXPECT_EQ(runs, 8);
    EXPECT_EQ(byVideo["song"], 1);
    EXPECT_EQ(byVideo["ball"], 1);
    EXPECT_GE(songsBought, 2);
    EXPECT_GE(withDiamonds["ball"], 1);
    ASSERT_FALSE(songsPlayed.empty());
    EXPECT_EQ(songsPlayed.front(), songByVideo) << "the song unlocked by video is played first";
    EXPECT_EQ(balance, paidOut - spent);
}

TEST(AutoplayRuns, ARunThatCannotStartEndsTheCommandWithStatusOne) {
    // Song 0 is packed with the game; song 1 must be fetched from a server that is not there.
    CommandOutput out = RunGame("--headless --autoplay --runs 2 --content-base http://127.0.0.1:1/",
                                "autoplay-fail");
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(Summaries(out).size(), 1u);
    ASSERT_FALSE(out.lines.empty());
    EXPECT_NE(out.lines.back().find("run 2 could not start"), std::string::npos)
        << out.lines.back();
}

bool AnyLineHas(const CommandOutput& out, const std::string& text) {
    return std::any_of(out.lines.begin(), out.lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

// A player's own MP3: a level is made and kept, the bot plays it through, and the next
// launch finds the level instead of making it again. The song follows the bundled ones.
class AutoplaySongFile : public ::testing::TestWithParam<const char*> {};

TEST_P(AutoplaySongFile, TheBotFinishesALevelMadeFromAnMp3) {
    const auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) /
                         (std::string("autoplay-song-file-") + GetParam());
    std::filesystem::remove_all(dataDir);
    const std::string mp3 = std::string(ORBITUNE_SOURCE_DIR) + "/assets/content/songs/" +
                            (std::strchr(GetParam(), ':') + 1) + ".mp3";
    const std::string difficulty(GetParam(), std::strchr(GetParam(), ':'));
    const std::string arguments =
        "--headless --autoplay --song-file " + mp3 + " --difficulty " + difficulty;
    CommandOutput out = RunGameKeepingData(arguments, dataDir);
    EXPECT_EQ(out.status, 0);
    auto summaries = Summaries(out);
    ASSERT_EQ(summaries.size(), 1u) << (out.lines.empty() ? "" : out.lines.back());
    EXPECT_NE(summaries[0].find("song=5 result=finished"), std::string::npos) << summaries[0];
    std::smatch health;
    ASSERT_TRUE(std::regex_search(summaries[0], health, std::regex(R"(health=(\d+))")));
    EXPECT_GE(std::stoi(health[1]), 5) << summaries[0];
    // The player's song keeps its best like any other, under its own name.
    std::smatch score;
    ASSERT_TRUE(std::regex_search(summaries[0], score, std::regex(R"( score=(\d+))")));
    const std::vector<orbitune::NewLevelData> kept = orbitune::PlayerSongLibrary(dataDir).LoadAll();
    ASSERT_EQ(kept.size(), 1u);
    {
        orbitune::PlayerPrefs prefs((dataDir / "prefs.sqlite3").string());
        EXPECT_EQ(prefs.GetInt(orbitune::PrefKeys::SongBest(kept[0].Name), -1),
                  std::stoi(score[1]));
    }

    CommandOutput again = RunGameKeepingData(arguments + " --frames 5", dataDir);
    EXPECT_TRUE(AnyLineHas(again, "kept from before"));
    std::filesystem::remove_all(dataDir);
}

INSTANTIATE_TEST_SUITE_P(MadeLevels, AutoplaySongFile,
                         ::testing::Values("hard:pixel-comet", "normal:ion-drift"));

TEST(AutoplaySongFileRefused, AFileThatIsNotAnMp3IsNamedAndTheGameGoesOn) {
    const auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "song-file-bad";
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    const auto bad = dataDir / "letter.mp3";
    std::ofstream(bad) << "Dear Sir or Madam";
    CommandOutput out =
        RunGameKeepingData("--headless --frames 30 --song-file " + bad.string(), dataDir);
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(AnyLineHas(out, "No level could be made from " + bad.string()));
    EXPECT_TRUE(AnyLineHas(out, "headless: ran 30 frames"));
    std::filesystem::remove_all(dataDir);
}

void WriteMp3(const std::filesystem::path& path, const std::vector<int16_t>& pcm) {
    const std::vector<uint8_t> mp3 = orbitune::test::EncodeMp3(pcm);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
}

// 72 s of a sustained pad and nothing else: chords of detuned sines that swell in over
// two seconds and cross-fade into the next, no attack anywhere.
std::vector<int16_t> PadSong() {
    constexpr int Rate = 44100;
    constexpr double Pi = 3.14159265358979323846;
    const double chords[][3] = {
        {220.0, 277.2, 329.6}, {196.0, 246.9, 293.7}, {174.6, 220.0, 261.6}, {196.0, 233.1, 293.7}};
    const double chordSeconds = 6.0;
    const auto frames = static_cast<size_t>(72.0 * Rate);
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / Rate;
        double v = 0.0;
        for (int k = 0; k < 2; ++k) {
            // The chord that started k chords ago, still sounding while the next swells in.
            const int chord = static_cast<int>(t / chordSeconds) - k;
            if (chord < 0) {
                continue;
            }
            const double since = t - chord * chordSeconds;
            const double gain = std::min(1.0, since / 2.0) *
                                std::clamp((chordSeconds + 2.0 - since) / 2.0, 0.0, 1.0);
            for (double hz : chords[chord % 4]) {
                v += gain * (std::sin(2.0 * Pi * hz * t) + std::sin(2.0 * Pi * hz * 1.003 * t));
            }
        }
        const auto sample = static_cast<int16_t>(std::lround(0.05 * v * 32767.0));
        pcm[2 * i] = sample;
        pcm[2 * i + 1] = sample;
    }
    return pcm;
}

// A song without a single percussive attack still gets a level, from its beat grid and
// its loudness, and the bot plays it to the end.
TEST(AutoplayMadeLevels, ASustainedPadGetsALevelTheBotFinishes) {
    const auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "autoplay-pad";
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    const auto mp3 = dataDir / "pad.mp3";
    WriteMp3(mp3, PadSong());
    CommandOutput out =
        RunGameKeepingData("--headless --autoplay --song-file " + mp3.string(), dataDir);
    EXPECT_EQ(out.status, 0);
    auto summaries = Summaries(out);
    ASSERT_EQ(summaries.size(), 1u) << (out.lines.empty() ? "" : out.lines.back());
    EXPECT_NE(summaries[0].find("result=finished"), std::string::npos) << summaries[0];
    std::smatch hits;
    ASSERT_TRUE(std::regex_search(summaries[0], hits, std::regex(R"( hits=(\d+))")));
    EXPECT_GE(std::stoi(hits[1]), 20) << summaries[0];
    std::smatch health;
    ASSERT_TRUE(std::regex_search(summaries[0], health, std::regex(R"(health=(\d+))")));
    EXPECT_GE(std::stoi(health[1]), 5) << summaries[0];
    std::filesystem::remove_all(dataDir);
}

// A silent MP3 has no music to follow: it is refused with its name, the run does not
// start and nothing is kept.
TEST(AutoplayMadeLevels, ASilentMp3IsRefused) {
    const auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "autoplay-silent";
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    const auto mp3 = dataDir / "silence.mp3";
    WriteMp3(mp3, std::vector<int16_t>(static_cast<size_t>(40 * 44100 * 2), 0));
    CommandOutput out =
        RunGameKeepingData("--headless --autoplay --song-file " + mp3.string(), dataDir);
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(AnyLineHas(out, mp3.string() + " is silent")) << out.lines.back();
    EXPECT_TRUE(Summaries(out).empty());
    EXPECT_TRUE(orbitune::PlayerSongLibrary(dataDir).LoadAll().empty());
    std::filesystem::remove_all(dataDir);
}

// The command line's way through the shop's pop-up: the shop is opened, the button pressed
// and the file dropped; the exit status says whether the song is in.
TEST(AutoplayAddSong, TheShopsPopUpAddsAGoodFileAndRefusesABrokenOne) {
    const auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "autoplay-add-song";
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    const std::string mp3 =
        std::string(ORBITUNE_SOURCE_DIR) + "/assets/content/songs/slow-tide-tapes.mp3";
    CommandOutput out = RunGameKeepingData("--headless --autoplay --add-song " + mp3, dataDir);
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(AnyLineHas(out, "is in your songs"));

    const auto bad = dataDir / "broken.mp3";
    std::ofstream(bad) << "ID3 and then nothing of a song";
    CommandOutput refused =
        RunGameKeepingData("--headless --autoplay --add-song " + bad.string(), dataDir);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(AnyLineHas(refused, "No level could be made from broken.mp3"));
    // The song added before is still kept: its level, its copy and the list naming them.
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir / "songs")) {
        kept += entry.path().extension() == ".mp3" ? 1 : 0;
    }
    EXPECT_EQ(kept, 1);
    std::ifstream list(dataDir / "songs" / "library.json");
    const std::string listed((std::istreambuf_iterator<char>(list)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(listed.find(".json"), std::string::npos) << listed;
    std::filesystem::remove_all(dataDir);
}

// The shell's quoting of one word.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The song as the player names it on the command line, from the folder they are in.
struct PathForm {
    const char* label;
    const char* file;   // where the broken song lies, in the player's folder
    const char* given;  // what they type
    const char* shown;  // the name the message gives it
};

void PrintTo(const PathForm& form, std::ostream* out) {
    *out << form.label;
}

class AutoplayAddSongPath : public ::testing::TestWithParam<PathForm> {};

// A song that gives no level is named by its file's name whatever the form of its path,
// and the command ends with status 1 at once.
TEST_P(AutoplayAddSongPath, AFailedImportIsToldByTheFilesNameAndTheCommandEnds) {
    const PathForm& form = GetParam();
    const auto root = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) /
                      (std::string("autoplay-add-song-path-") + form.label);
    std::filesystem::remove_all(root);
    const auto player = root / "home";
    const auto song = player / form.file;
    std::filesystem::create_directories(song.parent_path());
    std::ofstream(song) << "ID3 and then nothing of a song";
    std::string given = form.given;
    if (given.empty()) {
        given = song.string();
    }
    const CommandOutput out =
        Launch("cd " + Quoted(player.string()) + " && timeout 120 " + ORBITUNE_EXE +
               " --headless --autoplay --add-song " + Quoted(given) + " --data-dir " +
               Quoted((root / "data").string()));
    EXPECT_EQ(out.status, 1) << "124 is the time-out";
    std::vector<std::string> told;
    for (const std::string& line : out.lines) {
        if (line.rfind("orbitune: ", 0) == 0) {
            told.push_back(line);
        }
    }
    ASSERT_EQ(told.size(), 1u) << (out.lines.empty() ? "" : out.lines.back());
    const std::string named = std::string(" ") + form.shown;
    EXPECT_TRUE(told[0].find(named + ":") != std::string::npos ||
                told[0].find(named + " ") != std::string::npos)
        << told[0];
    if (given != form.shown) {
        EXPECT_EQ(told[0].find(given), std::string::npos) << told[0];
    }
    std::filesystem::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AutoplayAddSongPath,
    ::testing::Values(
        PathForm{"bare", "broken.mp3", "broken.mp3", "broken.mp3"},
        PathForm{"dot", "broken.mp3", "./broken.mp3", "broken.mp3"},
        PathForm{"folders", "music/new/broken.mp3", "music/new/broken.mp3", "broken.mp3"},
        PathForm{"absolute", "music/broken.mp3", "", "broken.mp3"},
        PathForm{"up", "music/broken.mp3", "../home/music/broken.mp3", "broken.mp3"},
        PathForm{"slash", "music/broken.mp3", "music/broken.mp3/", "broken.mp3"},
        PathForm{"unicode", "Mùsica/Ünïcødé 歌.mp3", "Mùsica/Ünïcødé 歌.mp3", "Ünïcødé 歌.mp3"},
        PathForm{"newline", "line\nbreak.mp3", "line\nbreak.mp3", "line break.mp3"}),
    [](const ::testing::TestParamInfo<PathForm>& info) { return std::string(info.param.label); });

// The player's data folder moves: the songs they made play from where it is now.
TEST(AutoplaySongFileMoved, ASongMadeBeforeTheDataFolderMovedStillPlays) {
    const auto root = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "autoplay-moved-data";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const std::string mp3 =
        std::string(ORBITUNE_SOURCE_DIR) + "/assets/content/songs/ion-drift.mp3";
    CommandOutput made = RunGameKeepingData(
        "--headless --autoplay --song-file " + mp3 + " --difficulty easy", root / "before");
    ASSERT_EQ(made.status, 0) << (made.lines.empty() ? "" : made.lines.back());
    std::filesystem::rename(root / "before", root / "after");
    CommandOutput played = RunGameKeepingData("--headless --autoplay --song 5", root / "after");
    EXPECT_EQ(played.status, 0) << (played.lines.empty() ? "" : played.lines.back());
    auto summaries = Summaries(played);
    ASSERT_EQ(summaries.size(), 1u) << (played.lines.empty() ? "" : played.lines.back());
    EXPECT_NE(summaries[0].find("song=5 result=finished"), std::string::npos) << summaries[0];
    std::filesystem::remove_all(root);
}

}  // namespace
