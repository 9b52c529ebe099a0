/*
 * Starts the game as a child process that buys songs and balls, kills it after a random delay, and
 * then opens its store to compare the balance with the items recorded as owned. The store is
 * seeded once with a known balance, and the rounds reuse it, so damage or a wrong payment from an
 * earlier round would carry on into the later ones. The child appends its output to one file, and
 * the test polls that file for purchase lines to time half of its kills. The child must be dead
 * and reaped before the store is opened here.
 */
#include "content/CatalogueFile.h"
#include "data/PrefKeys.h"
#include "gameplay/BallSkins.h"
#include "platform/DataPaths.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It passes the test's own environment on to the
// child.
extern char** environ;

namespace orbitune::testing {
namespace {

constexpr int StartingDiamonds = 1000000;

// The game spending its diamonds in the shops (autoplay with --spend), killed with
// SIGKILL at a random moment, again and again over the same store: whatever was bought
// was paid for exactly, and the store always opens cleanly.
class PurchaseKillTest : public ::testing::Test {
  protected:
    std::filesystem::path dataDir =
        std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / "purchase-kill";
    std::vector<int> songCosts;
    std::vector<int> ballPrices;

    void SetUp() override {
        std::filesystem::remove_all(dataDir);
        const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
        for (const NewLevelData& level : CatalogueFile::Load(assets).levels) {
            // The position in the list is the song's number, so songCosts[p] belongs to
            // SongOwned(p). The ball prices below are lined up with BallOwned in the same way.
            songCosts.push_back(level.Cost);
        }
        for (const BallSkins::Skin& skin : BallSkins::Load(assets + "/balls/skins.json").skins) {
            ballPrices.push_back(skin.price);
        }
        PlayerPrefs seed(DataPaths::PrefsFilePath(dataDir.string()));
        WritePref(seed, PrefKeys::Diamond, StartingDiamonds);
        // Closed here, before a child process opens the same file.
        seed.Close();
    }
    void TearDown() override { std::filesystem::remove_all(dataDir); }

    // Starts the executable directly, with no shell between, so the returned pid is the game's own
    // and SIGKILL hits the game itself. Returns -1 if it could not be started.
    pid_t Spawn(const std::filesystem::path& output) {
        std::vector<std::string> args{ORBITUNE_EXE, "--headless", "--autoplay", "--runs",
                                      "3",          "--spend",    "--data-dir", dataDir.string()};
        std::vector<char*> argv;
        // argv only points into args, so the strings must stay alive and unchanged until
        // posix_spawn returns. The list has to end with a null pointer.
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opened for appending, so purchase lines add up over the rounds and a higher count means
        // a new purchase.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int status = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(status, 0);
        return status == 0 ? pid : -1;
    }

    // The balance the purchases stored in the file must have left.
    void ExpectPaidExactly(int& owned) {
        // Must exist before the store is opened, so that a warning or error logged while opening
        // after a kill is caught.
        LogCapture log;
        PlayerPrefs store(DataPaths::PrefsFilePath(dataDir.string()));
        for (const LogEntry& entry : log.Entries()) {
            EXPECT_EQ(entry.level, LogLevel::Info) << entry.message;
        }
        ASSERT_TRUE(store.isPersistent());
        int spent = 0;
        owned = 0;
        // Counting starts at 1, so song 0 and, further down, ball 0 are left out of the sum.
        for (size_t p = 1; p < songCosts.size(); ++p) {
            if (store.GetInt(PrefKeys::SongOwned(static_cast<int>(p))) == 1) {
                spent += songCosts[p];
                ++owned;
            }
        }
        for (size_t b = 1; b < ballPrices.size(); ++b) {
            if (store.GetInt(PrefKeys::BallOwned(static_cast<int>(b))) == 1) {
                spent += ballPrices[b];
                ++owned;
            }
        }
        // A run that got to its end paid r x 100 for "Reward" r = 1, 2, ...
        const int rewards = ReadPref(store, PrefKeys::Reward);
        // The stored value is the next reward to be paid. At 4 the rewards 1, 2 and 3 have been
        // paid: 100 * 3 * 4 / 2 = 600, the same as 100 + 200 + 300. At 0 or 1 nothing has been
        // paid yet.
        const int paidOut = rewards > 1 ? 100 * (rewards - 1) * rewards / 2 : 0;
        EXPECT_EQ(ReadPref(store, PrefKeys::Diamond), StartingDiamonds - spent + paidOut);
        store.Close();
    }
};

// A file that does not exist yet gives 0, as in the first round.
int PurchaseLines(const std::filesystem::path& output) {
    std::ifstream lines(output);
    std::string line;
    int purchases = 0;
    while (std::getline(lines, line)) {
        purchases += line.rfind("purchase: item=", 0) == 0 ? 1 : 0;
    }
    return purchases;
}

// Half the kills land at a random moment after launch, half a random moment after a
// purchase, when the next one (a song is followed by a ball) is close.
TEST_F(PurchaseKillTest, AKilledPurchaseIsWholeOrAbsent) {
    // A fixed seed, so the same series of delays is drawn on each execution of the test.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> afterLaunchMs(300, 4000);
    std::uniform_int_distribution<int> afterPurchaseMs(0, 600);
    const std::filesystem::path output = dataDir / "output.txt";
    int owned = 0;
    int kills = 0;
    // Stops early once there have been 10 kills and 3 items are owned, and after 16 rounds at the
    // latest.
    for (int round = 0; round < 16 && (kills < 10 || owned < 3); ++round) {
        // Taken before the child starts, so a purchase it makes right away is still seen as new.
        const int seen = PurchaseLines(output);
        const pid_t pid = Spawn(output);
        ASSERT_GT(pid, 0);
        if (round % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterLaunchMs(random)));
        } else {
            // An upper limit on the wait; when it passes without a purchase, the child is killed
            // all the same.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
            while (PurchaseLines(output) == seen && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(afterPurchaseMs(random)));
        }
        kills += kill(pid, SIGKILL) == 0 ? 1 : 0;
        int status = 0;
        // Waits until the child is really gone, so that it cannot write to the store while the
        // balance is being checked.
        waitpid(pid, &status, 0);
        ExpectPaidExactly(owned);
        // A failed ASSERT in the helper only leaves the helper, so the loop has to stop itself.
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_GE(kills, 10);
    EXPECT_GE(owned, 3) << "too few purchases happened before the kills";
    EXPECT_GE(PurchaseLines(output), 1);
}

}  // namespace
}  // namespace orbitune::testing
