/*
 * Builds the interface from the real layout file around a gameplay scene and lets tests click its
 * buttons and wait for its screens. The constructor provides the services, then creates the audio
 * objects and the loader, then builds the layout, which is handed that loader. FlowFixture keeps
 * one FlowScene at a time, named after the running test.
 */
#include "ui/FlowScene.h"

#include "data/SettingKeys.h"
#include "ui/UiLayoutBuilder.h"

#include <filesystem>

namespace orbitune::testing {

namespace {

std::string LayoutFile() {
    return std::string(ORBITUNE_SOURCE_DIR) + "/assets/ui/layout.json";
}

}  // namespace

// Just the gameplay part of `options` is moved from here; `online` and `contentBase` are still
// read in the body.
FlowScene::FlowScene(Options options, const std::string& storeName)
    : game(std::move(options.gameplay), storeName),
      reachability(std::chrono::milliseconds(1000),
                   [] { return NetworkReachability::NotReachable; }),
      http(game.engine.dispatcher()) {
    // The mode is forced, so a test does not depend on the machine's own network.
    reachability.SetForced(options.online ? ReachabilityMode::Online : ReachabilityMode::Offline);
    settings.SetAssetsDir(std::string(ORBITUNE_SOURCE_DIR) + "/assets");
    settings.Set(SettingKeys::ContentBaseUrl, options.contentBase);
    Engine& e = game.engine;
    e.Provide<Settings>(&settings);
    e.Provide<Reachability>(&reachability);
    e.Provide<HttpClient>(&http);

    preview = e.scene().CreateObject("PreviewPlayer")->AddComponent<AudioSource>();
    loader = e.scene().CreateObject("Loader")->AddComponent<Loader>();
    loader->audioSource = game.song;
    loader->audioSource_clip = preview;

    UiLayoutBuilder builder(e.scene());
    layout = builder.BuildFile(LayoutFile(), {game.view, game.ui, loader});
    // EXPECT, since a fatal assertion cannot be used in a constructor.
    EXPECT_TRUE(layout.ok()) << (layout.errors.empty() ? "" : layout.errors.front());
}

FlowScene::~FlowScene() {
    // Runs before any member is destroyed, while the services the engine holds pointers to still
    // exist.
    game.engine.Shutdown();
}

NewLevelData FlowScene::PackedLevel(std::string name, double clipSeconds, float noteTime,
                                    std::vector<NewDiskData> disks) {
    NewLevelData level = GameplayScene::Level(std::move(name), noteTime, std::move(disks));
    // The level carries its clip already, so it can be played without a download.
    level.isClipLoadedFromLocal = true;
    level.audioClip = GameplayScene::SilentClip(clipSeconds);
    return level;
}

bool FlowScene::RunUntilShown(Screen screen, int maxFrames) {
    return game.backend.RunUntil([&] { return IsShown(screen); }, maxFrames);
}

bool FlowScene::IsShown(Screen screen) const {
    return game.view->IsShown(screen);
}

bool FlowScene::PopUpShown(PopUp popUp) const {
    const UIPopUp* found = game.view->FindPopUp(popUp);
    // A pop-up that is not found or has no panel counts as not shown.
    return found && found->animationPanel && found->animationPanel->activeSelf();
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
    // Works inside a running test; outside one there is no test info to read.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("Flow_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name) {
        // Parameterised tests have slashes in their names, as in "Suite/0", which becomes
        // "Suite_0".
        if (c == '/') {
            c = '_';
        }
    }
    // The old scene goes first, because the new one uses the same store name and make_unique would
    // otherwise build it while the old one lives.
    flow.reset();
    flow = std::make_unique<FlowScene>(std::move(options), name);
    return *flow;
}

FlowScene& FlowFixture::BuildWithPackedSong(double clipSeconds, bool online) {
    FlowScene::Options options;
    options.online = online;
    options.gameplay.levels.push_back(
        FlowScene::PackedLevel("Song", clipSeconds, 1.0f,
                               {GameplayScene::DiskRecord(2.0f), GameplayScene::DiskRecord(3.0f),
                                GameplayScene::DiskRecord(4.0f)}));
    return Build(std::move(options));
}

}  // namespace orbitune::testing
