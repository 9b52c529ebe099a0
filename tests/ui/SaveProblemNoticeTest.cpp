#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "support/ShopScene.h"
#include "ui/SaveProblemNotice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orbitune::testing {
namespace {

namespace fs = std::filesystem;

constexpr int FramesPerSecond = 60;

class SaveProblemNoticeTest : public ShopScene {
  protected:
    SaveProblemNotice& Notice() const {
        return *Find("SaveNotice")->GetComponent<SaveProblemNotice>();
    }
    bool NoticeShown() const { return Find("SaveNotice/Content")->activeInHierarchy(); }
    PlayerPrefs& Prefs() const { return *engine->Get<PlayerPrefs>(); }
    void RunSeconds(double seconds) {
        backend->RunFrames(static_cast<int>(seconds * FramesPerSecond));
    }
};

// The data folder cannot be made (a file stands where it should be): the game plays on, the
// player is told at once with the cause in the log, told again when something new could not
// be saved (not more often than the notice's gap), not again for nothing new, and what was
// kept goes in once the folder can be made.
TEST_F(SaveProblemNoticeTest, AFolderThatCannotBeMadeIsToldAndToldAgainForWhatIsNew) {
    const fs::path blocker = dataDir;
    std::ofstream(blocker) << "a file where the data folder should be";
    dataDir = blocker / "data";
    LogCapture log;
    Launch(false);
    ASSERT_GE(Notice().timesTold(), 1);
    EXPECT_EQ(Find("SaveNotice/Content/Toast/Message")->GetComponent<Text>()->text,
              SaveProblemNotice::Message);
    EXPECT_TRUE(log.ContainsPrefix("Told the player that progress cannot be saved: cannot create " +
                                   blocker.string()));
    const int toldAtLaunch = Notice().timesTold();

    RunSeconds(SaveProblemNotice::ShownMs / 1000.0 + 1.0);
    EXPECT_FALSE(NoticeShown());
    Prefs().SetInt("Diamond", 123);
    RunSeconds(1.0);
    EXPECT_EQ(Notice().timesTold(), toldAtLaunch) << "told again within the gap";
    RunSeconds(SaveProblemNotice::RetellGapMs / 1000.0);
    EXPECT_EQ(Notice().timesTold(), toldAtLaunch + 1) << "something new went untold";

    const std::uint64_t newest = Prefs().newestUnsavedFrame();
    RunSeconds((SaveProblemNotice::ShownMs + SaveProblemNotice::RetellGapMs) / 1000.0 + 1.0);
    ASSERT_EQ(Prefs().newestUnsavedFrame(), newest) << "the game wrote on its own meanwhile";
    EXPECT_EQ(Notice().timesTold(), toldAtLaunch + 1) << "told again with nothing new";

    fs::remove(blocker);
    ASSERT_TRUE(RunUntil([&] { return Prefs().unsavedCause().empty(); }));
    EXPECT_EQ(Prefs().newestUnsavedFrame(), 0u);
    Shutdown();
    EXPECT_EQ(PlayerPrefs((dataDir / "prefs.sqlite3").string()).GetInt("Diamond"), 123);
    fs::remove_all(blocker);
}

}  // namespace
}  // namespace orbitune::testing
