/*
 * Wraps the gameplay test scene so that tests can run it frame by frame and press its buttons by
 * path. FlowScene always turns the start-up load on and exposes parts of the scene it owns.
 * FlowFixture holds one FlowScene at a time and replaces it on Build; Relaunch carries the store
 * over to the next scene through a temporary copy.
 */
#include "ui/FlowScene.h"

#include <filesystem>

namespace orbitune::testing {

namespace {

GameplaySceneOptions WithStartupLoad(GameplaySceneOptions options) {
    options.startupLoad = true;
    return options;
}

}  // namespace

// The other members refer to parts of game, which is declared before them and so is built first.
FlowScene::FlowScene(Options options, const std::string& storeName)
    : game(WithStartupLoad(std::move(options)), storeName),
      reachability(game.reachability),
      loader(game.loader),
      preview(game.preview),
      layout(game.layout) {}

NewLevelData FlowScene::PackedLevel(std::string name, double clipSeconds, float noteTime,
                                    std::vector<NewDiskData> disks) {
    NewLevelData level = GameplayScene::Level(std::move(name), noteTime, std::move(disks));
    level.isClipLoadedFromLocal = true;
    level.audioClip = GameplayScene::SilentClip(clipSeconds);
    return level;
}

bool FlowScene::RunUntilShown(Screen screen, int maxFrames) {
    return game.backend.RunUntil([&] { return IsShown(screen); }, maxFrames);
}

bool FlowScene::RunUntilDone(const std::function<bool()>& condition, std::chrono::seconds limit) {
    return game.backend.RunUntilWithin(condition, limit);
}

bool FlowScene::IsShown(Screen screen) const {
    return game.view->IsShown(screen);
}

bool FlowScene::PopUpShown(PopUp popUp) const {
    const UIPopUp* found = game.view->FindPopUp(popUp);
    return found && found->animationPanel && found->animationPanel->activeSelf();
}

// 40 frames at 60 a second are about 0.67 s, past the offer's half-second wait. If no offer came,
// nothing is clicked.
void FlowScene::CloseFreeBallOffer() {
    RunFrames(40);
    if (Find("FreeRewardPopUp/Content/Offer")->activeInHierarchy()) {
        EXPECT_TRUE(Click("FreeRewardPopUp/Content/Offer/Card/Close_Button"));
    }
}

UiClickResult FlowScene::Click(std::string_view path) {
    GameObject* object = Find(path);
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    if (!button) {
        return {false, "no button at " + std::string(path)};
    }
    return UiClick::ClickButton(game.backend, *button);
}

FlowScene& FlowFixture::Build(FlowScene::Options options) {
    // Destroys the old scene first; the assignment alone would build the new one under the same
    // store name while the old one still lived.
    flow.reset();
    flow = std::make_unique<FlowScene>(std::move(options), "Flow_" + CurrentTestName());
    return *flow;
}

FlowScene::Options FlowFixture::PackedSong(double clipSeconds, bool online) {
    FlowScene::Options options;
    options.online = online;
    options.levels.push_back(
        FlowScene::PackedLevel("Song", clipSeconds, 1.0f,
                               {GameplayScene::DiskRecord(2.0f), GameplayScene::DiskRecord(3.0f),
                                GameplayScene::DiskRecord(4.0f)}));
    return options;
}

FlowScene& FlowFixture::Relaunch(FlowScene::Options options) {
    const std::filesystem::path kept = flow->game.storePath.string() + ".kept";
    // The store is closed before its file is copied. The copy is needed because Build destroys the
    // old scene before the new one is given storeFrom.
    flow->prefs().Close();
    std::filesystem::copy_file(flow->game.storePath, kept,
                               std::filesystem::copy_options::overwrite_existing);
    options.storeFrom = kept;
    Build(std::move(options));
    std::filesystem::remove(kept);
    return *flow;
}

FlowScene& FlowFixture::BuildWithPackedSong(double clipSeconds, bool online) {
    return Build(PackedSong(clipSeconds, online));
}

}  // namespace orbitune::testing
