#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>

namespace {

struct Summary {
    std::map<std::string, std::string> fields;
    int Int(const std::string& key) const { return std::stoi(fields.at(key)); }
};

// Runs the game's own command and reads its summary line.
Summary RunAutoplay(int song, bool steer) {
    auto dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) /
                   ("autoplay-" + std::to_string(song) + (steer ? "" : "-still"));
    std::filesystem::remove_all(dataDir);
    std::string command = std::string(ORBITUNE_EXE) + " --headless --autoplay --song " +
                          std::to_string(song) + (steer ? "" : " --no-steer") + " --data-dir " +
                          dataDir.string() + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string last;
    std::array<char, 1024> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) {
        last = buffer.data();
    }
    Summary summary;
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
    EXPECT_GE(played.Int("hits") * 100, judged * 95)
        << played.Int("hits") << " of " << judged << " score disks hit";

    Summary still = RunAutoplay(GetParam(), false);
    bool lost = still.fields["result"] == "gameover";
    EXPECT_TRUE(lost || still.Int("score") * 2 < played.Int("score"))
        << "keeping still scored " << still.Int("score") << " against " << played.Int("score");
}

INSTANTIATE_TEST_SUITE_P(BundledSongs, AutoplayEverySong, ::testing::Range(0, 5));

}  // namespace
