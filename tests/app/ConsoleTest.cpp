// The game as a terminal shows it: quiet by default, every line with --verbose and in the
// log file, and the bot kept away from the player's store.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Launch {
    std::string console;  // stdout and stderr together
    int status = -1;
};

// A home of its own: the data directory and the temporary folder are inside `root`.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::path(ORBITUNE_TEST_BINARY_DIR) /
               ("console-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path DataDir() const { return root / "data" / "orbitune"; }

    Launch Run(const std::string& arguments) const {
        const std::string command =
            "env HOME=" + root.string() + " XDG_DATA_HOME=" + (root / "data").string() +
            " TMPDIR=" + (root / "tmp").string() + " " + ORBITUNE_EXE + " " + arguments + " 2>&1";
        Launch launch;
        FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 4096> buffer{};
        while (pipe && fgets(buffer.data(), buffer.size(), pipe)) {
            launch.console += buffer.data();
        }
        const int raw = pipe ? pclose(pipe) : -1;
        launch.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return launch;
    }

    std::string LogFile() const {
        std::ifstream in(DataDir() / "orbitune.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root;
};

TEST_F(ConsoleTest, ByDefaultOnlyWarningsReachTheConsoleAndTheLogFileKeepsEverything) {
    const Launch quiet = Run("--headless --frames 120");
    ASSERT_EQ(quiet.status, 0) << quiet.console;
    EXPECT_EQ(quiet.console.find("[info]"), std::string::npos) << quiet.console;
    // Without a push service, push is simply off: one info line, no warning or error.
    EXPECT_EQ(quiet.console.find("ush"), std::string::npos) << quiet.console;
    const std::string log = LogFile();
    EXPECT_NE(log.find("[info] Initialization complete."), std::string::npos) << log;
    EXPECT_NE(log.find("[info] Push messages are off: no push service is set (push.serviceUrl)"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Failed to subscribe"), std::string::npos) << log;

    const Launch verbose = Run("--headless --frames 120 --verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.console;
    EXPECT_NE(verbose.console.find("[info] Initialization complete."), std::string::npos)
        << verbose.console;
}

TEST_F(ConsoleTest, TheBotWithoutADataDirPlaysOnAThrowawayStoreRemovedAtExit) {
    const Launch bot = Run("--headless --autoplay --song 0");
    ASSERT_EQ(bot.status, 0) << bot.console;
    EXPECT_NE(bot.console.find("summary: song=0 result=finished"), std::string::npos)
        << bot.console;
    EXPECT_FALSE(fs::exists(DataDir())) << "the bot wrote into the player's data directory";
    EXPECT_TRUE(fs::is_empty(root / "tmp")) << "its temporary store was left behind";
}

}  // namespace
