/*
 * Launches the assembled game on a headless backend and drives it by running frames and clicking
 * its buttons. Launch builds settings, engine, services, scene and backend in that order, with
 * hooks for a test to step in between; the other calls need a launch that finished. Waits come in
 * two kinds, bounded by real time or by a number of frames. Shutdown takes the parts down again
 * and leaves the data folder, so a second launch can continue from the same store.
 */
#include "support/LaunchedGame.h"

#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "platform/GameObject.h"
#include "platform/ads/AdNetwork.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <thread>

namespace orbitune::testing {

LaunchedGame::~LaunchedGame() {
    Shutdown();
}

// A failed assertion returns from here alone, with the later parts still null, so a caller should
// check for fatal failures before it uses the game.
void LaunchedGame::Launch(bool fresh) {
    Shutdown();
    if (fresh) {
        std::filesystem::remove_all(dataDir);
    }
    const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
    // Starts from empty settings, so nothing set for an earlier launch carries over.
    settings = Settings();
    SettingKeys::LoadBundled(settings, assets);
    for (const std::string& assignment : overrides) {
        std::string error;
        ASSERT_TRUE(settings.ApplyOverride(assignment, error)) << error;
    }
    Configure(settings);
    engine = std::make_unique<Engine>();
    PlatformServices::Options options;
    options.dataDir = dataDir.string();
    options.manualAdClock = manualAdClock;
    services = std::make_unique<PlatformServices>(*engine, settings, options);
    services->reachability().SetForced(reachability);
    auto* device = dynamic_cast<HeadlessDevice*>(&services->device());
    ASSERT_NE(device, nullptr);
    device->SetScreenSize(screenSize.x, screenSize.y);
    BeforeBuild();
    // A fatal failure or a skip inside the hook ends the hook but not this method, so it is
    // checked here before the scene is built.
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) {
        return;
    }
    scene = std::make_unique<GameScene>(*engine, assets, sceneOptions);
    scene->playerDataDir = dataDir.string();
    scene->Build();
    ASSERT_TRUE(scene->layout.ok());
    AfterBuild();
    backend = std::make_unique<HeadlessBackend>(*engine);
    services->AttachTo(*backend);
}

// Can be called again or before a launch: the engine is tested for null, and resetting an empty
// pointer does nothing.
void LaunchedGame::Shutdown() {
    if (engine) {
        engine->Shutdown();
    }
    backend.reset();
    scene.reset();
    services.reset();
    engine.reset();
}

bool LaunchedGame::RunUntil(const std::function<bool()>& condition,
                            std::chrono::milliseconds limit) {
    return backend->RunUntilWithin(condition, limit);
}

bool LaunchedGame::RunFramesUntil(const std::function<bool()>& condition, int frames) {
    return backend->RunUntil(condition, frames);
}

GameObject* LaunchedGame::Find(std::string_view path) const {
    return scene->layout.Find(path);
}

UiClickResult LaunchedGame::Click(std::string_view path) {
    Button* button = scene->layout.FindButton(path);
    // A path without a button gives a failed result that names the path, so the test's message
    // shows what was missing.
    return button ? UiClick::ClickButton(*backend, *button)
                  : UiClickResult{false, "no button " + std::string(path)};
}

UiClickResult LaunchedGame::Click(GameObject* object) {
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    return button ? UiClick::ClickButton(*backend, *button)
                  : UiClickResult{false, "no button there"};
}

void LaunchedGame::ReachPlayScreen() {
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    const auto shown = std::chrono::steady_clock::now();
    backend->RunFrames(45);
    // The frames above may pass in far less than real time, while the offer's check waits on the
    // real clock. Frames go on until 800 ms have passed, which leaves a margin over its 500 ms.
    while (std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(800)) {
        backend->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    GameObject* offer = Find("FreeRewardPopUp/Content/Offer");
    if (offer && offer->activeInHierarchy()) {
        // Until its card has scaled in.
        backend->RunFrames(30);
        ASSERT_TRUE(Click("FreeRewardPopUp/Content/Offer/Card/Close_Button"));
    }
}

void LaunchedGame::StartRun() {
    // An assertion that fails in the called method returns from that method only. The wrapper
    // stops this one too, before it clicks on a screen that never came.
    ASSERT_NO_FATAL_FAILURE(ReachPlayScreen());
    UiClickResult play = Click("PlayScreen/Content/Play_Button");
    ASSERT_TRUE(play) << play.problem;
    ASSERT_TRUE(Shown(Screen::GamePlayScreen));
}

int LaunchedGame::Pref(const std::string& key, int fallback) const {
    return services->prefs().GetInt(key, fallback);
}

int LaunchedGame::Diamonds() const {
    return ReadPref(services->prefs(), PrefKeys::Diamond);
}

void LaunchedGame::AdvanceAds(double seconds) {
    ads::AdNetwork& network = services->adNetwork();
    network.AdvanceClock(seconds);
    // The network finishes its work before the frames run, so those two frames can pass the
    // results on to the game.
    network.WaitUntilIdle();
    backend->RunFrames(2);
}

void LaunchedGameTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Slashes from parameterised tests would make nested folders: suite "Ads/RunTest" and test
    // "Ends/1" give "game-Ads_RunTest-Ends_1".
    std::replace(name.begin(), name.end(), '/', '_');
    dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) / ("game-" + name);
    std::filesystem::remove_all(dataDir);
}

void LaunchedGameTest::TearDown() {
    // The services are released before the folder holding their store is deleted.
    Shutdown();
    std::filesystem::remove_all(dataDir);
}

}  // namespace orbitune::testing
