/*
 * Runs the game's executable headless through a shell pipe and judges its bot by the text it
 * prints. One group of tests plays each song twice, steered and unsteered, and compares the
 * key=value fields parsed from the final summary line. The other plays several runs in one launch
 * and checks the summary lines and the exit status. Each launch gets a data folder of its own,
 * deleted before and after, so no saved progress carries over between launches.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Summary {
    std::map<std::string, std::string> fields;
    // Throws when the key is absent or its value does not start with a number, which fails the
    // test instead of yielding a zero.
    int Int(const std::string& key) const { return std::stoi(fields.at(key)); }
};

// Runs the game's own command and reads its summary line.
Summary RunAutoplay(int song, bool steer) {
    // The suffix keeps the steered and unsteered runs of one song in separate folders.
    auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) /
                   ("autoplay-" + std::to_string(song) + (steer ? "" : "-still"));
    std::filesystem::remove_all(dataDir);
    std::string command = std::string(ORBITUNE_EXE) + " --headless --autoplay --song " +
                          std::to_string(song) + (steer ? "" : " --no-steer") + " --data-dir " +
                          dataDir.string() + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string last;
    std::array<char, 1024> buffer{};
    // Each read overwrites the one before, so only the last line survives. A line over 1023
    // characters would arrive in pieces and leave just its tail, which fails the prefix check
    // below.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) {
        last = buffer.data();
    }
    Summary summary;
    // Splits "song=0 result=finished" into song -> 0 and result -> finished; the "summary:" prefix
    // has no equals sign and is skipped.
    std::regex field(R"((\w+)=(\S+))");
    EXPECT_EQ(last.rfind("summary: ", 0), 0u) << "last line: " << last;
    for (std::sregex_iterator it(last.begin(), last.end(), field), end; it != end; ++it) {
        summary.fields[(*it)[1]] = (*it)[2];
    }
    std::filesystem::remove_all(dataDir);
    return summary;
}

class AutoplayEverySong : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayEverySong, BotFinishesWithHealthAndHitsWhileStillBallFails) {
    Summary played = RunAutoplay(GetParam(), true);
    ASSERT_EQ(played.fields["result"], "finished");
    EXPECT_GE(played.Int("health"), 5);
    int judged = played.Int("hits") + played.Int("misses") + played.Int("obstacles");
    ASSERT_GT(judged, 0);
    // Cross-multiplied to stay in integers: of 200 judged, 190 hits pass (19000 >= 19000) and 189
    // fail.
    EXPECT_GE(played.Int("hits") * 100, judged * 95)
        << played.Int("hits") << " of " << judged << " score disks hit";

    Summary still = RunAutoplay(GetParam(), false);
    bool lost = still.fields["result"] == "gameover";
    // Surviving unsteered is accepted only below half the bot's score: against 1000, 499 passes
    // and 500 does not.
    EXPECT_TRUE(lost || still.Int("score") * 2 < played.Int("score"))
        << "keeping still scored " << still.Int("score") << " against " << played.Int("score");
}

INSTANTIATE_TEST_SUITE_P(BundledSongs, AutoplayEverySong, ::testing::Range(0, 5));

}  // namespace

namespace {

struct CommandOutput {
    std::vector<std::string> lines;
    // Stays -1 unless the command exited normally, so a crash by signal is distinct from any exit
    // code.
    int status = -1;
};

CommandOutput RunGame(const std::string& arguments, const std::string& dataName) {
    auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / dataName;
    std::filesystem::remove_all(dataDir);
    std::string command =
        std::string(ORBITUNE_EXE) + " " + arguments + " --data-dir " + dataDir.string() + " 2>&1";
    CommandOutput out;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 1024> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe)) {
        out.lines.emplace_back(buffer.data());
    }
    // Closed by hand because pclose returns the wait status that the exit code is taken from.
    int raw = pipe ? pclose(pipe) : -1;
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::filesystem::remove_all(dataDir);
    return out;
}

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
    // Running totals, growing by 100, 200, 300 and 400. The trailing space stops "diamonds=100"
    // from also matching 1000.
    const char* expected[] = {"diamonds=100 ", "diamonds=300 ", "diamonds=600 ", "diamonds=1000 "};
    for (size_t run = 0; run < 4; ++run) {
        const std::string result = "song=" + std::to_string(run) + " result=finished";
        EXPECT_NE(summaries[run].find(result), std::string::npos) << summaries[run];
        EXPECT_NE(summaries[run].find(expected[run]), std::string::npos) << summaries[run];
    }
}

TEST(AutoplayRuns, ARunThatCannotStartEndsTheCommandWithStatusOne) {
    // Song 0 is packed with the game; song 1 must be fetched from a server that is not there.
    CommandOutput out = RunGame("--headless --autoplay --runs 2 --content-base http://127.0.0.1:1/",
                                "autoplay-fail");
    EXPECT_EQ(out.status, 1);
    // The first run still finishes and prints its summary; only the second fails.
    EXPECT_EQ(Summaries(out).size(), 1u);
    ASSERT_FALSE(out.lines.empty());
    EXPECT_NE(out.lines.back().find("run 2 could not start"), std::string::npos)
        << out.lines.back();
}

}  // namespace
