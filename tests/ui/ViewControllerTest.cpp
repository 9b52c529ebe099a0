/*
 * Checks how the view controller shows and hides screens and pop-ups, once on the game's full
 * layout and once on a few panels made by hand. The hand-made set registers each panel and pop-up
 * with the controller before the first frame, and gives each a background and a content object.
 * Visibility is read from those two children or from the panel's status, because a panel's own
 * object stays active while it is hidden. The last test goes through the screens and pop-ups
 * listed here and asks the input code whether each button found can really be pressed.
 */
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/FlowScene.h"
#include "ui/UIPanel.h"
#include "ui/UIPopUp.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <array>

namespace orbitune::testing {
namespace {

// Kept by hand: a screen added to the enum is not covered by the loops below until it is listed
// here. The same goes for the pop-ups.
constexpr std::array kAllScreens{Screen::SplashScreen,   Screen::PlayScreen,
                                 Screen::GamePlayScreen, Screen::SongsShopScreen,
                                 Screen::GameOverScreen, Screen::GameFinishScreen,
                                 Screen::BallShopScreen};
constexpr std::array kAllPopUps{PopUp::BallShopPopUp, PopUp::FreeRewardPopUp, PopUp::PausePopUp,
                                PopUp::RewardFailedToLoadPopUp, PopUp::CheckConnectionPopUp};

// A panel that counts how often it is toggled, as a subclass with extra work would.
class CountingPanel : public UIPanel {
  public:
    int shownCalls = 0;
    // The base call does the real switching, so it has to stay. Only calls with true are counted;
    // hiding the panel leaves the number as it was.
    void TogglePanel(bool status) override {
        UIPanel::TogglePanel(status);
        shownCalls += status ? 1 : 0;
    }
};

// A view controller over panels and pop-ups made here, in the creation order given.
struct SmallFramework {
    // The engine is declared before the backend, which takes it in its initialiser. Shutdown runs
    // in the destructor's body, so both still exist at that point.
    Engine engine;
    HeadlessBackend backend{engine};
    ViewController* view = nullptr;

    SmallFramework() { view = engine.scene().CreateObject("View")->AddComponent<ViewController>(); }
    ~SmallFramework() { engine.Shutdown(); }

    // Does by hand what the layout builder does for the real game: sets the tag, makes the two
    // child objects and adds the panel to the controller's list. Without that last step the
    // controller could not find it.
    template <class Panel = UIPanel>
    Panel* AddPanel(Screen screen) {
        GameObject* object = engine.scene().CreateObject(ScreenName(screen));
        auto* panel = object->AddComponent<Panel>();
        panel->panelType = screen;
        panel->backGround = engine.scene().CreateObject("Background", &object->transform());
        panel->animationPanel = engine.scene().CreateObject("Content", &object->transform());
        view->allPanels.push_back(panel);
        return panel;
    }
    UIPopUp* AddPopUp(PopUp type) {
        GameObject* object = engine.scene().CreateObject(PopUpName(type));
        auto* popUp = object->AddComponent<UIPopUp>();
        popUp->popUpType = type;
        popUp->background = engine.scene().CreateObject("Background", &object->transform());
        popUp->animationPanel = engine.scene().CreateObject("Content", &object->transform());
        view->allPopUps.push_back(popUp);
        return popUp;
    }
    // Both children must be active: a pop-up with only one of them showing counts as not shown.
    static bool Shown(const UIPopUp* popUp) {
        return popUp->background->activeSelf() && popUp->animationPanel->activeSelf();
    }
};

class ViewControllerLayout : public FlowFixture {};

TEST_F(ViewControllerLayout, OpensOnTheSplashScreenWithEveryPopUpHidden) {
    FlowScene& f = BuildWithPackedSong();
    f.loader->SetEnabled(false);  // the screens as the framework alone leaves them
    f.RunFrames(1);
    for (const UIPanel* panel : f.layout.panels) {
        // True for one tag only, so the loop checks in one pass that the splash screen is on and
        // the other panels are off.
        const bool splash = panel->panelType == Screen::SplashScreen;
        EXPECT_EQ(panel->panelStatus(), splash) << ScreenName(panel->panelType);
        EXPECT_EQ(panel->animationPanel->activeSelf(), splash) << ScreenName(panel->panelType);
        EXPECT_EQ(panel->backGround->activeSelf(), splash) << ScreenName(panel->panelType);
        // The panel's own object stays active, so it keeps its per-frame call.
        EXPECT_TRUE(panel->gameObject().activeSelf());
    }
    for (PopUp popUp : kAllPopUps) {
        EXPECT_FALSE(f.PopUpShown(popUp)) << PopUpName(popUp);
    }
}

TEST(ViewControllerSwitching, SwitchingShowsOnePanelAndHidesEveryPopUp) {
    SmallFramework fw;
    auto* play = fw.AddPanel<CountingPanel>(Screen::PlayScreen);
    auto* shop = fw.AddPanel<CountingPanel>(Screen::SongsShopScreen);
    UIPopUp* reward = fw.AddPopUp(PopUp::FreeRewardPopUp);
    UIPopUp* pause = fw.AddPopUp(PopUp::PausePopUp);
    fw.backend.RunFrame();
    EXPECT_FALSE(play->panelStatus());  // no splash panel here: every panel hidden

    fw.view->SwitchPanel(Screen::PlayScreen);
    fw.view->TogglePopUp(PopUp::FreeRewardPopUp, true);
    EXPECT_TRUE(SmallFramework::Shown(reward));
    EXPECT_FALSE(SmallFramework::Shown(pause));
    // The screen already shown is toggled again, and the pop-up goes.
    fw.view->SwitchPanel(Screen::PlayScreen);
    // One call from each SwitchPanel to PlayScreen makes 2, so a switch to the screen already
    // showing is not skipped. The shop was never asked for and stays at 0.
    EXPECT_EQ(play->shownCalls, 2);
    EXPECT_EQ(shop->shownCalls, 0);
    EXPECT_TRUE(play->panelStatus());
    EXPECT_FALSE(shop->panelStatus());
    EXPECT_FALSE(SmallFramework::Shown(reward));

    // Hiding one tag hides every pop-up.
    fw.view->TogglePopUp(PopUp::PausePopUp, true);
    // The pop-up that is open is not the one named here, which is what shows that the tag makes no
    // difference when hiding.
    fw.view->TogglePopUp(PopUp::FreeRewardPopUp, false);
    EXPECT_FALSE(SmallFramework::Shown(reward));
    EXPECT_FALSE(SmallFramework::Shown(pause));

    // A tag no panel carries leaves every panel hidden, and says so once.
    LogCapture log;
    // Switched twice on purpose: the second call must not log the message again, so the count
    // below is 1 and not 2.
    fw.view->SwitchPanel(Screen::GameOverScreen);
    fw.view->SwitchPanel(Screen::GameOverScreen);
    EXPECT_FALSE(play->panelStatus());
    EXPECT_FALSE(shop->panelStatus());
    EXPECT_EQ(log.Count("ViewController: no panel carries the screen GameOverScreen; every panel "
                        "is hidden"),
              1);

    // The shop panel is found by its tag although it is hidden, while a tag no panel carries gives
    // null.
    EXPECT_EQ(fw.view->GetPanel<CountingPanel>(Screen::SongsShopScreen), shop);
    EXPECT_EQ(fw.view->GetPanel<CountingPanel>(Screen::BallShopScreen), nullptr);
    EXPECT_EQ(fw.view->GetPopUp<UIPopUp>(PopUp::PausePopUp), pause);
}

TEST_F(ViewControllerLayout, EveryButtonOfEachScreenAndPopUpCanBeReached) {
    FlowScene& f = BuildWithPackedSong();
    f.loader->SetEnabled(false);
    f.RunFrames(1);
    // Checks the buttons under one content object and returns how many it saw, so the caller can
    // tell a real pass from an empty search.
    auto checkButtons = [&](GameObject& content, const std::string& where) {
        int reachable = 0;
        for (Button* button : content.GetComponentsInChildren<Button>()) {
            // The viewport rectangle is in fractions of the screen, so a centre strictly between 0
            // and 1 on both axes is on screen.
            const UiRect area = button->gameObject().GetComponent<RectTransform>()->ViewportRect();
            const glm::vec2 centre = area.center();
            EXPECT_TRUE(centre.x > 0 && centre.x < 1 && centre.y > 0 && centre.y < 1)
                << where << ": " << button->gameObject().name << " lies off screen";
            // Being on screen is not enough: a press at the centre must reach this very button,
            // and not another one lying over it.
            EXPECT_EQ(UiInput::ButtonAt(f.engine().scene(), centre), button)
                << where << ": " << button->gameObject().name << " cannot be pressed";
            ++reachable;
        }
        return reachable;
    };
    int buttons = 0;
    for (Screen screen : kAllScreens) {
        f.game.view->SwitchPanel(screen);
        buttons +=
            checkButtons(*f.game.view->FindPanel(screen)->animationPanel, ScreenName(screen));
    }
    // Switching hides every pop-up, so the pop-ups are checked over the play screen from a known
    // state.
    f.game.view->SwitchPanel(Screen::PlayScreen);
    for (PopUp popUp : kAllPopUps) {
        UIPopUp* shown = f.game.view->FindPopUp(popUp);
        f.game.view->TogglePopUp(popUp, true);
        // The reward offer's content is shown by its panel's own code.
        if (Transform* offer = shown->animationPanel->transform().Find("Offer")) {
            offer->gameObject().SetActive(true);
        }
        // Cards scale in when shown.
        f.RunFrames(30);
        buttons += checkButtons(*shown->animationPanel, PopUpName(popUp));
    }
    // A floor for the total over all screens and pop-ups. Without it, a search that found no
    // buttons would pass.
    EXPECT_GE(buttons, 15);
}

}  // namespace
}  // namespace orbitune::testing
