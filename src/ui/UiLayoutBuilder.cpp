/*
 * Teaches the general layout loader this game's components, button actions and manager references,
 * and turns the loaded tree into a UiLayout. The constructor does the registering, so it is
 * complete before a file is read. CheckTree gathers the screens and pop-ups and tries the bindings
 * without writing to a manager; AcceptTree then hands the same lists and bindings to the real
 * targets, so it depends on CheckTree having run. Build and BuildFile store the targets first, and
 * Finish moves the results out and clears the builder for another use.
 */
#include "ui/UiLayoutBuilder.h"
#include "ui/ReplayWatch.h"

#include "content/Loader.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "ui/CheckConnectionPanel.h"
#include "ui/DiamondTexts.h"
#include "ui/FinishPanel.h"
#include "ui/LeaderboardText.h"
#include "ui/PausePanel.h"
#include "ui/PausePanelCountDownText.h"
#include "ui/PsdImporter.h"
#include "ui/RewardFailedToLoadPanel.h"
#include "ui/RewardPanel.h"
#include "ui/SaveProblemNotice.h"
#include "ui/SettingsLayoutTypes.h"
#include "ui/ShopLayoutTypes.h"
#include "ui/SongBestText.h"
#include "ui/SongName.h"
#include "ui/SplashProgress.h"
#include "ui/UIManager.h"
#include "ui/UIPanel.h"
#include "ui/UIPopUp.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <map>
#include <utility>

namespace orbitune {

using nlohmann::json;

namespace {

// The match is exact, case included. An unknown name gives nullopt, which the callers turn into a
// layout error or an action that is not found.
std::optional<Screen> ParseScreen(std::string_view name) {
    for (const ScreenInfo& info : kScreens) {
        if (info.name == name) {
            return info.screen;
        }
    }
    return std::nullopt;
}

// The node's path as the layout writes it, from below the canvas.
std::string PathBelow(const GameObject& root, const GameObject& node) {
    std::string path;
    // Climbs from the node to the root and puts each name in front: Play_Button, then
    // "Content/Play_Button", then "PlayScreen/Content/Play_Button". The root's own name is left
    // out, and the root itself gives an empty path.
    for (const Transform* t = &node.transform(); t && t != &root.transform(); t = t->parent()) {
        path = path.empty() ? t->gameObject().name : t->gameObject().name + "/" + path;
    }
    return path;
}

std::optional<PopUp> ParsePopUp(std::string_view name) {
    for (const PopUpInfo& info : kPopUps) {
        if (info.name == name) {
            return info.popUp;
        }
    }
    return std::nullopt;
}

// The references a manager takes from "bindings": each sets one field from the object
// at a path and says what was missing when it cannot.
template <class Owner>
using BindingSetter = std::function<std::string(Owner*, GameObject&)>;

// Makes a setter for one pointer field. The component is looked up before the owner is tested, so
// a call with a null owner still reports a missing component and writes nothing; CheckTree relies
// on that. The kind text is kept as a bare pointer and must outlive the table, as the string
// literals below do.
template <class Owner, class T>
BindingSetter<Owner> Bind(T* Owner::*member, const char* kind) {
    return [member, kind](Owner* owner, GameObject& object) -> std::string {
        T* component = object.GetComponent<T>();
        if (!component) {
            return std::string("needs ") + kind + " on " + object.name;
        }
        if (owner) {
            owner->*member = component;
        }
        return {};
    };
}

// The counterpart of Bind for fields that hold the object itself: there is no component to miss,
// so it never reports a problem.
template <class Owner>
BindingSetter<Owner> BindObject(GameObject* Owner::*member) {
    return [member](Owner* owner, GameObject& object) -> std::string {
        if (owner) {
            owner->*member = &object;
        }
        return {};
    };
}

// The keys are what a layout may write under "bindings.UIManager"; a name that is not here is
// reported as an error. A field the layout leaves out is not reported and keeps its value, so a
// new scene-set reference in UIManager needs an entry here before a layout can fill it. The table
// is built on the first call and shared afterwards.
const std::map<std::string, BindingSetter<UIManager>, std::less<>>& UIManagerBindings() {
    static const std::map<std::string, BindingSetter<UIManager>, std::less<>> bindings{
        {"Free_Diamonds_Button", Bind(&UIManager::Free_Diamonds_Button, "a button")},
        {"ChangeName_Back_Button", Bind(&UIManager::ChangeName_Back_Button, "a button")},
        {"Score_Text", Bind(&UIManager::Score_Text, "a text")},
        {"Diamond_Text", Bind(&UIManager::Diamond_Text, "a text")},
        {"GameOver_CountDown_Text", Bind(&UIManager::GameOver_CountDown_Text, "a text")},
        {"gameFinishScreenDiamonds", Bind(&UIManager::gameFinishScreenDiamonds, "a text")},
        {"gameFinishScreenScore", Bind(&UIManager::gameFinishScreenScore, "a text")},
        {"songsScreenSongNameText", Bind(&UIManager::songsScreenSongNameText, "a text")},
        {"healthText", Bind(&UIManager::healthText, "a text")},
        {"GameOver_Circle", Bind(&UIManager::GameOver_Circle, "an image")},
        {"LevelBar", Bind(&UIManager::LevelBar, "an image")},
        {"fillerbar", Bind(&UIManager::fillerbar, "an image")},
        {"star1", Bind(&UIManager::star1, "an image")},
        {"star2", Bind(&UIManager::star2, "an image")},
        {"star3", Bind(&UIManager::star3, "an image")},
        {"star1_filled", Bind(&UIManager::star1_filled, "an image")},
        {"star2_filled", Bind(&UIManager::star2_filled, "an image")},
        {"star3_filled", Bind(&UIManager::star3_filled, "an image")},
        {"Perfect_Image", Bind(&UIManager::Perfect_Image, "an image")},
        {"Miss_Image", Bind(&UIManager::Miss_Image, "an image")},
        {"finishParticles", BindObject(&UIManager::finishParticles)},
    };
    return bindings;
}

const std::map<std::string, BindingSetter<Loader>, std::less<>>& LoaderBindings() {
    static const std::map<std::string, BindingSetter<Loader>, std::less<>> bindings{
        {"Intro_Image", Bind(&Loader::Intro_Image, "an image")},
    };
    return bindings;
}

}  // namespace

// --- the game's layout ---

UiLayoutBuilder::UiLayoutBuilder(Scene& scene) : UiLayoutLoader(scene) {
    // Declares the extra top-level key this builder handles itself, in CheckTree and AcceptTree.
    AllowDocumentKey("bindings");
    RegisterGameComponents();
    RegisterShopLayoutTypes(*this, scene);
    RegisterSettingsLayoutTypes(*this, scene);
    RegisterFlowActions();
}

UiLayout UiLayoutBuilder::BuildFile(const std::filesystem::path& file,
                                    const UiLayoutTargets& targets, Transform* parent) {
    // Stored before loading starts, because AcceptTree reads the targets while the tree is being
    // loaded.
    _targets = targets;
    return Finish(LoadFile(file, parent));
}

UiLayout UiLayoutBuilder::Build(std::string_view text, std::string_view sourceName,
                                const UiLayoutTargets& targets, Transform* parent) {
    _targets = targets;
    return Finish(Load(text, sourceName, parent));
}

// Only a tree without problems passes on its objects; otherwise the layout carries the errors and
// null pointers, and its ok() is false. The lists and targets are cleared in both cases, so a
// later build cannot meet pointers from this one.
UiLayout UiLayoutBuilder::Finish(UiTree tree) {
    UiLayout layout;
    if (tree.ok()) {
        layout.root = tree.root;
        layout.canvas = tree.canvas;
        layout.input = tree.input;
        layout.panels = std::move(_panels);
        layout.popUps = std::move(_popUps);
    }
    layout.errors = std::move(tree.errors);
    _panels.clear();
    _popUps.clear();
    _targets = {};
    return layout;
}

// Reports problems without touching a manager: the empty targets make the setters run with null
// owners, so a wrong path or a missing component is found before anything is assigned.
void UiLayoutBuilder::CheckTree(const json& document, GameObject& root) {
    CollectScreens(root);
    CheckLayersAreImported(root);
    if (document.contains("bindings")) {
        ApplyBindings(document["bindings"], root, UiLayoutTargets{});
    }
}

// A sprite renderer is drawn only once a PsdImporter has made it an image.
void UiLayoutBuilder::CheckLayersAreImported(GameObject& root) {
    for (SpriteRenderer* layer : root.GetComponentsInChildren<SpriteRenderer>(true)) {
        if (!layer->gameObject().GetComponentInParent<PsdImporter>()) {
            Error(PathBelow(root, layer->gameObject()),
                  "a spriteRenderer needs a PsdImporter on its node or above, or it never shows");
        }
    }
}

void UiLayoutBuilder::AcceptTree(const json& document, GameObject& root) {
    // The lists are copied, not moved, since Finish still has to move them into the returned
    // layout. Without a view the bindings are applied all the same.
    if (_targets.view) {
        _targets.view->allPanels = _panels;
        _targets.view->allPopUps = _popUps;
    }
    if (document.contains("bindings")) {
        ApplyBindings(document["bindings"], root, _targets);
    }
}

// Makes the flow's handlers available to layout buttons by name, for example "UIManager.OnShop". A
// handler missing from this table cannot be named in a layout.
void UiLayoutBuilder::RegisterFlowActions() {
    using Handler = void (UIManager::*)();
    static const std::pair<const char*, Handler> handlers[] = {
        {"OnPlay_Button", &UIManager::OnPlay_Button},
        {"OnFinishLevel", &UIManager::OnFinishLevel},
        {"OnPlayAgain", &UIManager::OnPlayAgain},
        {"OnGameOverButton", &UIManager::OnGameOverButton},
        {"OnRestart", &UIManager::OnRestart},
        {"OnContinue", &UIManager::OnContinue},
        {"OnClick_DoubleButton", &UIManager::OnClick_DoubleButton},
        {"OnFreeDiamonds", &UIManager::OnFreeDiamonds},
        {"OnClick_MusicButton", &UIManager::OnClick_MusicButton},
        {"OnClick_Back_MusicPanel", &UIManager::OnClick_Back_MusicPanel},
        {"OnShop", &UIManager::OnShop},
        {"OnPlayPause", &UIManager::OnPlayPause},
        {"OnChangeName", &UIManager::OnChangeName},
        {"OnNameChangeBack", &UIManager::OnNameChangeBack},
        {"OnLeaderBoard", &UIManager::OnLeaderBoard},
        {"OnLeaderBoard_Back", &UIManager::OnLeaderBoard_Back},
    };
    for (const auto& [name, handler] : handlers) {
        RegisterAction(std::string("UIManager.") + name,
                       [handler = handler] { (UIManager::Instance->*handler)(); });
    }
    // The prefix is needed, as the local variable hides the method of the same name. The actions
    // below keep this pointer, so the scene has to outlive them.
    Scene* scene = &this->scene();
    RegisterAction("PausePanel.ChangeState", [scene] {
        // Searched for at each click, so the action can be registered before the layout's panels
        // exist; with no pause panel the click does nothing.
        if (PausePanel* pause = scene->FindObjectOfType<PausePanel>(true)) {
            pause->ChangeState();
        }
    });
    RegisterAction("Loader.RetryLoadMusic", [] { Loader::instance->RetryLoadMusic(); });
    RegisterAction("ReplayWatch.Last", [] { ReplayWatch::Instance->WatchLast(); });
    RegisterAction("ReplayWatch.CurrentBest", [] { ReplayWatch::Instance->WatchCurrentBest(); });
    RegisterAction("HidePopUps", [] { ViewController::Instance->TurnOffAllToggles(); });
    RegisterAction("ViewController.BackKey", [] { ViewController::Instance->OnBackKey(); });
    RegisterAction("Quit.Ask", [] { ViewController::Instance->AskToQuit(); });
    RegisterAction("Quit.Stay",
                   [] { ViewController::Instance->ShowPopUpOver(PopUp::QuitPopUp, false); });
    RegisterAction("Quit.Confirm", [scene] {
        Log::Info("Quit by the player.");
        scene->engine().RequestQuit();
    });
    RegisterAction("CheckConnectionPanel.Dismiss", [scene] {
        if (auto* notice = scene->FindObjectOfType<CheckConnectionPanel>()) {
            notice->Dismiss();
        }
    });
}

// Registered names win; what is left is read as a verb and a tag, which saves registering one
// action for every screen and pop-up. An unknown verb or tag gives nullopt, like a name without a
// colon.
std::optional<UiLayoutBuilder::Action> UiLayoutBuilder::FindAction(const std::string& name) const {
    if (std::optional<Action> registered = UiLayoutLoader::FindAction(name)) {
        return registered;
    }
    // "SwitchPanel:PlayScreen", "TogglePopUp:BallShopPopUp"
    const size_t colon = name.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    // For "SwitchPanel:PlayScreen" the colon is at 11: the verb is the first 11 characters and the
    // tag starts at 12. Only the first colon splits.
    const std::string verb = name.substr(0, colon);
    const std::string tag = name.substr(colon + 1);
    if (verb == "SwitchPanel") {
        if (auto screen = ParseScreen(tag)) {
            // The value is copied out of the local optional, which is gone by the time the action
            // runs.
            return Action([screen = *screen] { ViewController::Instance->SwitchPanel(screen); });
        }
    } else if (verb == "TogglePopUp") {
        if (auto popUp = ParsePopUp(tag)) {
            return Action([popUp = *popUp] { ViewController::Instance->TogglePopUp(popUp, true); });
        }
    }
    return std::nullopt;
}

// Each entry pairs a component's name in the layout with the code that fills its fields from the
// node. Problems go to the context instead of stopping the load, so one pass can report several. A
// field that a component gains has to be read here as well, or a layout cannot set it.
void UiLayoutBuilder::RegisterGameComponents() {
    RegisterComponent<UIPanel>("UIPanel", [](UIPanel& panel, Context& ctx) {
        const std::string tag = ctx.String("panelType");
        if (auto screen = ParseScreen(tag)) {
            panel.panelType = *screen;
        } else {
            ctx.Error("UIPanel.panelType " + Quoted(tag) + " is not a screen");
        }
        panel.backGround = ctx.Object("backGround");
        panel.animationPanel = ctx.Object("animationPanel");
    });
    RegisterComponent<UIPopUp>("UIPopUp", [](UIPopUp& popUp, Context& ctx) {
        const std::string tag = ctx.String("popUpType");
        if (auto parsed = ParsePopUp(tag)) {
            popUp.popUpType = *parsed;
        } else {
            ctx.Error("UIPopUp.popUpType " + Quoted(tag) + " is not a pop-up");
        }
        popUp.background = ctx.Object("background");
        popUp.animationPanel = ctx.Object("animationPanel");
    });
    RegisterComponent<PausePanel>("PausePanel", [](PausePanel& pause, Context& ctx) {
        pause.animationPanel = ctx.Object("animationPanel");
        pause.pausedText = ctx.Object("pausedText");
        pause.countDownText = ctx.ComponentAt<PausePanelCountDownText>("countDownText");
    });
    RegisterComponent<PausePanelCountDownText>(
        "PausePanelCountDownText", [](PausePanelCountDownText& countdown, Context& ctx) {
            countdown.countDownText = ctx.ComponentAt<Text>("countDownText");
            countdown.pausePanel = ctx.ComponentAt<PausePanel>("pausePanel");
        });
    RegisterComponent<FinishPanel>("FinishPanel", [](FinishPanel& finish, Context& ctx) {
        finish.starImage = ctx.ComponentList<Image>("starImage");
        finish.starFilledImage = ctx.Sprite("starFilledImage");
        finish.starEmptyImage = ctx.Sprite("starEmptyImage");
    });
    RegisterComponent<RewardPanel>("RewardPanel", [](RewardPanel& reward, Context& ctx) {
        reward.mainPanel = ctx.Object("mainPanel");
        reward.rewardImage = ctx.ComponentAt<Image>("rewardImage");
        reward.collectRewardButton = ctx.ComponentAt<Button>("collectRewardButton");
        reward.closeButton = ctx.ComponentAt<Button>("closeButton");
        // Read as a double, so whole numbers are exact up to 2^53 and a fraction is cut off.
        // Without the key the seed is -1.
        reward.randomSeed = static_cast<int64_t>(ctx.Number("randomSeed", -1.0));
        reward.titleText = ctx.ComponentAt<Text>("titleText", false);
        // This list has no ready-made reader and is checked by hand. When it is absent or not a
        // list, the fields read above stay set and only the list remains empty.
        const json* objects = ctx.Raw("rewardObjects");
        if (!objects || !objects->is_array()) {
            ctx.Error("RewardPanel.rewardObjects must be a list of {rewardImage, rewardKey}");
            return;
        }
        for (const json& entry : *objects) {
            // Two entries that include both names leave no room for a third, so a misspelt extra
            // key is caught by the size. The contains tests must come before the reads: indexing a
            // const json object with a missing key is undefined behaviour.
            const bool complete = entry.is_object() && entry.size() == 2 &&
                                  entry.contains("rewardImage") &&
                                  entry["rewardImage"].is_string() && entry.contains("rewardKey") &&
                                  entry["rewardKey"].is_string();
            if (!complete) {
                ctx.Error("RewardPanel.rewardObjects entry " + entry.dump() +
                          " must hold exactly a rewardImage and a rewardKey text");
                // Goes on with the next entry, so all incomplete rewards are reported in one load.
                continue;
            }
            reward.rewardObjects.push_back(
                {entry["rewardImage"].get<std::string>(), entry["rewardKey"].get<std::string>()});
        }
    });
    RegisterComponent<RewardFailedToLoadPanel>(
        "RewardFailedToLoadPanel", [](RewardFailedToLoadPanel& notice, Context& ctx) {
            notice.animationPanel = ctx.Object("animationPanel");
        });
    RegisterComponent<SaveProblemNotice>(
        "SaveProblemNotice", [](SaveProblemNotice& notice, Context& ctx) {
            notice.animationPanel = ctx.Object("animationPanel");
            notice.messageText = ctx.ComponentAt<Text>("messageText");
        });
    // No setup function: the layout has no fields to give this component.
    RegisterComponent<CheckConnectionPanel>("CheckConnectionPanel", nullptr);
    // There is no field to fill here; the one demand is a text on the same node, checked at load
    // so that a misplaced component shows up as a layout error.
    RegisterComponent<SongName>("SongName", [](SongName&, Context& ctx) {
        if (!ctx.node().GetComponent<Text>()) {
            ctx.Error("SongName needs a text on its node");
        }
    });
    RegisterComponent<SongBestText>("SongBestText", [](SongBestText& best, Context& ctx) {
        if (!ctx.node().GetComponent<Text>()) {
            ctx.Error("SongBestText needs a text on its node");
        }
        best.runScoreText = ctx.ComponentAt<Text>("runScoreText", false);
        best.newBestMark = ctx.Object("newBestMark", false);
    });
    RegisterComponent<LeaderboardText>("LeaderboardText", [](LeaderboardText&, Context& ctx) {
        if (!ctx.node().GetComponent<Text>()) {
            ctx.Error("LeaderboardText needs a text on its node");
        }
    });
    RegisterComponent<WorldBestText>("WorldBestText", [](WorldBestText&, Context& ctx) {
        if (!ctx.node().GetComponent<Text>()) {
            ctx.Error("WorldBestText needs a text on its node");
        }
    });
    RegisterComponent<DiamondTexts>("DiamondTexts", [](DiamondTexts&, Context& ctx) {
        if (!ctx.node().GetComponent<Text>()) {
            ctx.Error("DiamondTexts needs a text on its node");
        }
    });
    RegisterComponent<SplashProgress>("SplashProgress", [](SplashProgress& progress, Context& ctx) {
        progress.progressGroup = ctx.Object("progressGroup");
        progress.progressFill = ctx.ComponentAt<Image>("progressFill");
        progress.progressText = ctx.ComponentAt<Text>("progressText");
        // SplashProgress::Update passes over either of these two when it is null.
        progress.loadingText = ctx.Object("loadingText", false);
        progress.failedGroup = ctx.Object("failedGroup", false);
    });
}

// Collects the screens and pop-ups and demands that each known one appears exactly once: a missing
// screen is reported with "not 0", a doubled one with "not 2". Switching by screen or pop-up type
// depends on that one-to-one match. The errors carry an empty path, as they belong to no single
// node.
void UiLayoutBuilder::CollectScreens(GameObject& root) {
    _panels = root.GetComponentsInChildren<UIPanel>(true);
    _popUps = root.GetComponentsInChildren<UIPopUp>(true);
    for (const ScreenInfo& info : kScreens) {
        const Screen screen = info.screen;
        const auto carriers = std::count_if(_panels.begin(), _panels.end(), [&](const UIPanel* p) {
            return p->panelType == screen;
        });
        if (carriers != 1) {
            Error("", "the screen " + ScreenName(screen) +
                          " must be carried by exactly one panel, not " + std::to_string(carriers));
        }
    }
    for (const PopUpInfo& info : kPopUps) {
        const PopUp popUp = info.popUp;
        const auto carriers = std::count_if(_popUps.begin(), _popUps.end(), [&](const UIPopUp* p) {
            return p->popUpType == popUp;
        });
        if (carriers != 1) {
            Error("", "the pop-up " + PopUpName(popUp) +
                          " must be carried by exactly one pop-up, not " +
                          std::to_string(carriers));
        }
    }
}

// Runs twice for a good layout, first with null targets from CheckTree and then with the real ones
// from AcceptTree, so it must not change the tree or the bindings.
void UiLayoutBuilder::ApplyBindings(const json& bindings, GameObject& root,
                                    const UiLayoutTargets& targets) {
    if (!bindings.is_object()) {
        Error("bindings", "must be an object");
        return;
    }
    // Handles one owner: finds its section, then sets field after field from the table. A missing
    // section is no error. A bad field is reported with its full name, such as
    // "bindings.UIManager.star1", and the loop goes on to the next.
    auto bindAll = [&](const char* owner, const auto& table, auto* target) {
        auto it = bindings.find(owner);
        if (it == bindings.end()) {
            return;
        }
        if (!it->is_object()) {
            Error(std::string("bindings.") + owner, "must be an object of field: path");
            return;
        }
        for (const auto& [field, value] : it->items()) {
            const std::string where = std::string("bindings.") + owner + "." + field;
            auto setter = table.find(field);
            if (setter == table.end()) {
                Error(where, "is not a field the layout can set");
                continue;
            }
            // A value that is not a string becomes an empty path and ends in the same error as a
            // path that finds no object. The message prints the value as JSON, so a number 5 reads
            // "5 leads nowhere".
            const std::string path = value.is_string() ? value.template get<std::string>() : "";
            Transform* found = path.empty() ? nullptr : root.transform().Find(path);
            if (!found) {
                Error(where, value.dump() + " leads nowhere");
                continue;
            }
            if (std::string problem = setter->second(target, found->gameObject());
                !problem.empty()) {
                Error(where, problem);
            }
        }
    };
    // Catches misspelt owners, which the two calls below would pass over in silence as missing
    // sections. A "comment" entry is allowed and not read.
    for (const auto& [owner, value] : bindings.items()) {
        if (owner != "UIManager" && owner != "Loader" && owner != "comment") {
            Error("bindings", "unknown owner " + Quoted(owner));
        }
    }
    bindAll("UIManager", UIManagerBindings(), targets.ui);
    bindAll("Loader", LoaderBindings(), targets.loader);
}

}  // namespace orbitune
