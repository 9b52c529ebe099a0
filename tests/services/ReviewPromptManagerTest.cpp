/*
 * Runs the game flow past finished songs to check when the review sheet appears, how it is
 * answered and what the prefs remember. The fixture builds the scene, hands it a review service
 * and looks up the manager and the sheet; a test then finishes songs or calls the manager
 * directly. The manager's request goes to the service, the sheet comes up, and a submitted rating
 * is read back from the service. Answers come by pointer, keyboard and controller. The helpers for
 * the sheet need BuildWithReview to have run first.
 */
#include "data/PrefKeys.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/review/ReviewService.h"
#include "platform/review/ReviewSheet.h"
#include "platform/ui/Button.h"
#include "services/ReviewPromptManager.h"
#include "ui/FlowScene.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orbitune::testing {
namespace {

// The game flow with the review prompt, the store's review service and its sheet; songs
// are finished through the finish screen's Next button.
class ReviewPromptTest : public FlowFixture {
  protected:
    FlowScene& BuildWithReview(bool failingRequests = false) {
        FlowScene::Options options;
        for (int i = 0; i < 2; ++i) {
            options.levels.push_back(FlowScene::PackedLevel("Song " + std::to_string(i), 10.0, 1.0f,
                                                            {GameplayScene::DiskRecord(2.0f)}));
        }
        FlowScene& f = Build(std::move(options));
        // The service works on the engine's dispatcher, so the scene has to exist first. The
        // engine receives a bare pointer, and the fixture stays the owner.
        service = std::make_unique<review::ReviewService>(
            f.engine().dispatcher(), review::ReviewService::Options{failingRequests});
        f.engine().Provide<review::ReviewService>(service.get());
        manager = f.engine().scene().FindObjectOfType<ReviewPromptManager>();
        sheet = f.engine().scene().FindObjectOfType<review::ReviewSheet>();
        // These are EXPECTs because gtest's ASSERT macros need a function that returns void.
        EXPECT_NE(manager, nullptr);
        EXPECT_NE(sheet, nullptr);
        EXPECT_TRUE(f.RunUntilShown(Screen::PlayScreen));
        f.CloseFreeBallOffer();
        return f;
    }

    // No song is played: the finish screen is opened directly and left through Next, which is the
    // step that counts. A failed ASSERT in here leaves this helper alone, so the calling test goes
    // on.
    void FinishSong(FlowScene& f, int finish) {
        f.game.view->SwitchPanel(Screen::GameFinishScreen);
        ASSERT_TRUE(f.Click("GameFinishScreen/Content/Next_Button")) << "finish " << finish;
        // The request answers a frame later.
        f.RunFrames(3);
    }

    // Returns the result instead of asserting, so that tests can also expect a click to be
    // refused.
    UiClickResult ClickSheet(FlowScene& f, const std::string& button) {
        return UiClick::ClickButton(f.backend(), f.engine().scene(),
                                    "ReviewSheet/Sheet/Card/" + button);
    }
    bool SheetShown() const { return sheet->sheet()->activeInHierarchy(); }
    std::string Given() { return ReadPref(flow->prefs(), PrefKeys::IsReviewGiven); }

    // The base class goes first, while the service still exists. Resetting it earlier would leave
    // the engine holding a dangling pointer during its teardown.
    void TearDown() override {
        FlowFixture::TearDown();
        service.reset();
    }

    std::unique_ptr<review::ReviewService> service;
    // Both point into the scene and are not owned. They stay null until BuildWithReview has found
    // them.
    ReviewPromptManager* manager = nullptr;
    review::ReviewSheet* sheet = nullptr;
};

TEST_F(ReviewPromptTest, TheFifthFinishShowsTheSheetOnceAndTheTenthNothing) {
    FlowScene& f = BuildWithReview();
    EXPECT_EQ(Given(), "no");
    EXPECT_EQ(ReadPref(f.prefs(), PrefKeys::ReviewTime), 0);

    std::vector<int> sheetAt;
    for (int finish = 1; finish <= 10; ++finish) {
        FinishSong(f, finish);
        if (SheetShown()) {
            sheetAt.push_back(finish);
            // The answer is stored once the sheet is up, before any star is chosen, so leaving it
            // unrated would not bring it back.
            EXPECT_EQ(Given(), "yes");
            // The player rates it through the sheet: four stars, Submit.
            ASSERT_TRUE(ClickSheet(f, "Stars/Star4"));
            ASSERT_TRUE(ClickSheet(f, "Submit_Button"));
            f.RunFrames(2);
            EXPECT_FALSE(SheetShown());
        }
        // Each round must end on the play screen, so that the next finish starts from the same
        // state.
        ASSERT_TRUE(f.RunUntilShown(Screen::PlayScreen)) << "finish " << finish;
    }
    // Comparing the whole list catches a sheet that comes early, late or twice, such as {5, 10}.
    EXPECT_EQ(sheetAt, std::vector<int>{5});
    EXPECT_EQ(service->requestCount(), 1);
    EXPECT_EQ(service->submittedStars(), 4);
    EXPECT_EQ(Given(), "yes");
    // The counter goes on after the answer: ten finishes give 10, although the sheet came up at
    // the fifth.
    EXPECT_EQ(ReadPref(f.prefs(), PrefKeys::ReviewTime), 10);
}

TEST_F(ReviewPromptTest, TheSheetHoldsThePointerUntilNotNow) {
    FlowScene& f = BuildWithReview();
    // Calling the manager directly skips the five finishes.
    manager->showReviewPopUp();
    f.RunFrames(3);
    ASSERT_TRUE(SheetShown());
    EXPECT_FALSE(f.Click("PlayScreen/Content/Play_Button")) << "the sheet covers the game";
    EXPECT_FALSE(ClickSheet(f, "Submit_Button")) << "no rating chosen yet";
    ASSERT_TRUE(ClickSheet(f, "NotNow_Button"));
    f.RunFrames(2);
    EXPECT_FALSE(SheetShown());
    // An empty value tells a refusal apart from a rating.
    EXPECT_EQ(service->submittedStars(), std::nullopt);
    // The same click was refused while the sheet was up, so its success now shows that the sheet
    // alone was in the way.
    EXPECT_TRUE(f.Click("PlayScreen/Content/Play_Button"));
}

// Keys and controllers: the sheet is the top layer, and the back key is its Not now (not
// the play screen's quit question below it).
TEST_F(ReviewPromptTest, TheSheetsBackKeyIsNotNow) {
    FlowScene& f = BuildWithReview();
    manager->showReviewPopUp();
    f.RunFrames(30);
    ASSERT_TRUE(SheetShown());
    f.backend().TapPadButton(PadButton::B);
    f.RunFrames(3);
    EXPECT_FALSE(SheetShown());
    // Had the press gone through to the play screen as well, the quit question would be open.
    EXPECT_FALSE(f.PopUpShown(PopUp::QuitPopUp));
    EXPECT_EQ(service->submittedStars(), std::nullopt);
}

// A rating chosen with the arrow keys and Return, sent with a controller's d-pad and A.
TEST_F(ReviewPromptTest, AStarIsChosenAndSentWithoutThePointer) {
    FlowScene& f = BuildWithReview();
    manager->showReviewPopUp();
    f.RunFrames(30);
    ASSERT_TRUE(SheetShown());
    // A wrong path gives null instead of a crash, and the ASSERT below covers both buttons at
    // once.
    const auto button = [&](const char* path) {
        Transform* found = f.engine().scene().Find("ReviewSheet")->transform().Find(path);
        return found ? found->gameObject().GetComponent<Button>() : nullptr;
    };
    Button* fifth = button("Sheet/Card/Stars/Star5");
    Button* submit = button("Sheet/Card/Submit_Button");
    ASSERT_TRUE(fifth && submit);
    // Choosing and sending use different devices on purpose: the star picked with the keyboard
    // must still be chosen when the controller presses Submit.
    UiClickResult chosen = UiClick::PressWithKeys(f.backend(), *fifth, UiClick::Keys::Keyboard);
    ASSERT_TRUE(chosen) << chosen.problem;
    UiClickResult sent = UiClick::PressWithKeys(f.backend(), *submit, UiClick::Keys::Controller);
    ASSERT_TRUE(sent) << sent.problem;
    f.RunFrames(3);
    EXPECT_EQ(service->submittedStars(), 5);
    EXPECT_FALSE(SheetShown());
}

TEST_F(ReviewPromptTest, AFailingRequestEndsSilentlyAndTheGameNeverAsksAgain) {
    FlowScene& f = BuildWithReview(true);
    // Made after the scene, so that just the lines logged from the finishes onward are searched.
    LogCapture log;
    for (int finish = 1; finish <= 5; ++finish) {
        FinishSong(f, finish);
        ASSERT_TRUE(f.RunUntilShown(Screen::PlayScreen)) << "finish " << finish;
    }
    // One request went out and no launch followed, so the failure lies between the two and the
    // sheet had no chance to open.
    EXPECT_EQ(service->requestCount(), 1);
    EXPECT_EQ(service->launchCount(), 0);
    EXPECT_FALSE(SheetShown());
    EXPECT_EQ(Given(), "yes");
    for (const LogEntry& entry : log.Entries()) {
        // Without its first letter the word matches in either case, "Review" or "review".
        EXPECT_EQ(entry.message.find("eview"), std::string::npos) << entry.message;
    }
    // A direct call does not depend on the song count, so an unchanged request count shows that
    // the manager itself declines to ask again.
    manager->showReviewPopUp();
    f.RunFrames(3);
    EXPECT_EQ(service->requestCount(), 1);
}

// Uses the plain flow without a review service, so the manager and sheet pointers stay null here.
// The stored "yes" and 7 differ from the "no" and 0 of a new game, which would reveal start-up
// code that overwrites them.
TEST_F(ReviewPromptTest, AStoredAnswerIsKeptAtTheNextLaunch) {
    FlowScene::Options options;
    options.levels.push_back(FlowScene::PackedLevel("Song", 10.0, 1.0f, {}));
    FlowScene& first = Build(options);
    WritePref(first.prefs(), PrefKeys::IsReviewGiven, "yes");
    WritePref(first.prefs(), PrefKeys::ReviewTime, 7);
    FlowScene& f = Relaunch(std::move(options));
    EXPECT_EQ(Given(), "yes");
    EXPECT_EQ(ReadPref(f.prefs(), PrefKeys::ReviewTime), 7);
}

}  // namespace
}  // namespace orbitune::testing
