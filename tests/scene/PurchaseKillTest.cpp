#include "content/CatalogueFile.h"
#include "data/PrefKeys.h"
#include "gameplay/BallSkins.h"
#include "platform/DataPaths.h"
#include "platform/Log.h"
#include "platform/io/PlayerPrefs.h"
#include "support/KillableGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orbitune::testing {
namespace {

constexpr int StartingDiamonds = 1000000;
constexpr std::string_view PurchasePrefix = "purchase: item=";

// Each case: at least this many kills, in at most this many launches.
constexpr int KillsPerCase = 5;
constexpr int MaxRounds = 8;
// ... and kept at least this many purchases in its stores.
constexpr size_t MinKept = 3;

// Where a kill lands: a random moment after launch; a random moment after a purchase,
// when the next one (a song is followed by a ball) is close; or the moment a purchase is
// reported, while the game is still busy with what the purchase set off.
enum class KillMoment { AfterLaunch, AfterPurchase, AtPurchase };

// A case's kill moments, taken in turn, over stores of its own.
struct KillPlan {
    const char* name;
    std::vector<KillMoment> turns;
    unsigned seed;
};

void PrintTo(const KillPlan& plan, std::ostream* os) {
    *os << plan.name;
}

// The purchases the game printed, in order ("song:2", "ball:5").
std::vector<std::string> ReportedItems(const std::filesystem::path& output) {
    std::ifstream lines(output);
    std::vector<std::string> items;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(PurchasePrefix, 0) == 0) {
            const std::string rest = line.substr(PurchasePrefix.size());
            items.push_back(rest.substr(0, rest.find(' ')));
        }
    }
    return items;
}

// Enough runs that the game is still playing at the latest kill moment.
test::KillableGame LaunchSpending(const std::filesystem::path& dataDir,
                                  const std::filesystem::path& output) {
    return test::KillableGame(
        {"--headless", "--autoplay", "--runs", "20", "--spend", "--data-dir", dataDir.string()},
        output);
}

// The game spending its diamonds in the shops (autoplay with --spend), killed with
// SIGKILL around its purchases, again and again over the same store: whatever was bought
// was paid for exactly, every purchase the game reported is kept, and the store always
// opens cleanly.
class PurchaseKillTest : public ::testing::TestWithParam<KillPlan> {
  protected:
    const std::filesystem::path caseDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) /
                                          (std::string("purchase-kill-") + GetParam().name);
    const std::filesystem::path dataDir = caseDir / "data";
    const std::filesystem::path output = caseDir / "output.txt";
    std::vector<int> songCosts;
    std::vector<int> ballPrices;
    // Purchases printed before the current store was seeded belong to an earlier one.
    size_t reportedBefore = 0;
    int stores = 0;

    void SetUp() override {
        std::filesystem::remove_all(caseDir);
        const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
        for (const NewLevelData& level : CatalogueFile::Load(assets).levels) {
            songCosts.push_back(level.Cost);
        }
        for (const BallSkins::Skin& skin : BallSkins::Load(assets + "/balls/skins.json").skins) {
            ballPrices.push_back(skin.price);
        }
        SeedStore();
    }
    void TearDown() override { std::filesystem::remove_all(caseDir); }

    size_t ForSale() const { return songCosts.size() - 1 + ballPrices.size() - 1; }

    // A fresh store, rich enough to buy everything in both shops.
    void SeedStore() {
        std::filesystem::remove_all(dataDir);
        PlayerPrefs seed(DataPaths::PrefsFilePath(dataDir.string()));
        WritePref(seed, PrefKeys::Diamond, StartingDiamonds);
        seed.Close();
        reportedBefore = ReportedItems(output).size();
        ++stores;
    }

    // The balance the purchases stored in the file must have left, and every reported
    // purchase in the file. Returns the number of items the store owns.
    size_t ExpectPaidExactly() {
        LogCapture log;
        PlayerPrefs store(DataPaths::PrefsFilePath(dataDir.string()));
        for (const LogEntry& entry : log.Entries()) {
            EXPECT_EQ(entry.level, LogLevel::Info) << entry.message;
        }
        EXPECT_TRUE(store.isPersistent());
        int spent = 0;
        size_t owned = 0;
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
        const int paidOut = rewards > 1 ? 100 * (rewards - 1) * rewards / 2 : 0;
        EXPECT_EQ(ReadPref(store, PrefKeys::Diamond), StartingDiamonds - spent + paidOut)
            << "store " << stores << " owns " << owned << " items";
        // The line is printed after the frame that bought the item has ended, and with
        // it the frame's commit: a reported purchase that is missing was lost.
        const std::vector<std::string> reported = ReportedItems(output);
        for (size_t i = reportedBefore; i < reported.size(); ++i) {
            const std::string& item = reported[i];
            const bool song = item.rfind("song:", 0) == 0;
            const int index = std::stoi(item.substr(item.find(':') + 1));
            const std::string key = song ? PrefKeys::SongOwned(index) : PrefKeys::BallOwned(index);
            EXPECT_EQ(store.GetInt(key), 1) << item << " was reported bought but is not stored";
        }
        store.Close();
        // The game moves a store it cannot use aside; a kill must never lead to that.
        for (const auto& file : std::filesystem::directory_iterator(dataDir)) {
            EXPECT_EQ(file.path().filename().string().find(".corrupt-"), std::string::npos)
                << file.path();
        }
        return owned;
    }

    // Until the game has printed `count` purchases, or has ended without them. The limit
    // only guards against a hang; the short poll keeps a kill at a purchase close to it.
    void WaitForPurchases(test::KillableGame& game, size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (ReportedItems(output).size() < count && !game.Exited() &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_P(PurchaseKillTest, AKilledPurchaseIsWholeOrAbsent) {
    std::mt19937 random(GetParam().seed);
    std::uniform_int_distribution<int> afterLaunchMs(300, 4000);
    std::uniform_int_distribution<int> afterPurchaseMs(0, 600);
    int kills = 0;
    size_t kept = 0;  // items owned at the last check, over every store
    size_t keptBefore = 0;
    for (int round = 0; round < MaxRounds && (kills < KillsPerCase || kept < MinKept); ++round) {
        // A store that owns everything has no purchase left to interrupt.
        if (kept - keptBefore == ForSale()) {
            keptBefore = kept;
            SeedStore();
        }
        const size_t seen = ReportedItems(output).size();
        test::KillableGame game = LaunchSpending(dataDir, output);
        ASSERT_TRUE(game.started());
        const std::vector<KillMoment>& turns = GetParam().turns;
        switch (turns[static_cast<size_t>(round) % turns.size()]) {
            case KillMoment::AfterLaunch:
                std::this_thread::sleep_for(std::chrono::milliseconds(afterLaunchMs(random)));
                break;
            case KillMoment::AfterPurchase:
                WaitForPurchases(game, seen + 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(afterPurchaseMs(random)));
                break;
            case KillMoment::AtPurchase:
                // The song bought on the way in, or the ball after it.
                WaitForPurchases(game, seen + 1 + static_cast<size_t>(round % 2));
                break;
        }
        kills += game.Kill() ? 1 : 0;
        kept = keptBefore + ExpectPaidExactly();
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_GE(kills, KillsPerCase);
    EXPECT_GE(kept, MinKept) << "too few purchases happened before the kills";
    EXPECT_GT(ReportedItems(output).size(), 0u);
}

using enum KillMoment;
INSTANTIATE_TEST_SUITE_P(
    KillPlans, PurchaseKillTest,
    ::testing::Values(KillPlan{"LaunchFirst", {AfterLaunch, AfterPurchase}, 20261224},
                      KillPlan{"PurchaseFirst", {AfterPurchase, AfterLaunch}, 20261225},
                      KillPlan{"AtEachPurchase", {AtPurchase}, 20261226}),
    [](const ::testing::TestParamInfo<KillPlan>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbitune::testing
