#include "support/ShopScene.h"

#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "gameplay/GameManager.h"
#include "platform/GameObject.h"
#include "platform/ads/AdNetwork.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace orbitune::testing {

void ShopScene::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir = std::filesystem::path(ORBITUNE_TEST_BINARY_DIR) /
              (std::string("shop-") + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dataDir);
}

void ShopScene::TearDown() {
    Shutdown();
    std::filesystem::remove_all(dataDir);
}

void ShopScene::Shutdown() {
    if (engine) {
        engine->Shutdown();
    }
    backend.reset();
    scene.reset();
    services.reset();
    engine.reset();
}

void ShopScene::Launch(bool fresh) {
    Shutdown();
    if (fresh) {
        std::filesystem::remove_all(dataDir);
    }
    const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
    settings = Settings();
    SettingKeys::LoadBundled(settings, assets);
    for (const std::string& assignment : overrides) {
        std::string error;
        ASSERT_TRUE(settings.ApplyOverride(assignment, error)) << error;
    }
    engine = std::make_unique<Engine>();
    PlatformServices::Options options;
    options.dataDir = dataDir.string();
    options.manualAdClock = true;
    services = std::make_unique<PlatformServices>(*engine, settings, options);
    services->reachability().SetForced(ReachabilityMode::Online);
    auto* device = dynamic_cast<HeadlessDevice*>(&services->device());
    ASSERT_NE(device, nullptr);
    device->SetScreenSize(screenSize.x, screenSize.y);
    scene = std::make_unique<GameScene>(*engine, assets);
    scene->playerDataDir = dataDir.string();
    scene->Build();
    ASSERT_TRUE(scene->layout.ok());
    backend = std::make_unique<HeadlessBackend>(*engine);
    services->AttachTo(*backend);
    ASSERT_TRUE(RunUntil([&] { return Shown(Screen::PlayScreen); }));
    // The free-ball offer comes up a moment after the play screen (its check waits 500 ms
    // of real time).
    const auto shown = std::chrono::steady_clock::now();
    backend->RunFrames(45);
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
    // A rewarded video loaded, for the free unlocks.
    AdvanceAds(2.0);
}

bool ShopScene::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    if (maxFrames == 0) {
        return backend->RunUntilWithin(condition);
    }
    for (int i = 0; i < maxFrames; ++i) {
        backend->RunFrame();
        if (condition()) {
            return true;
        }
        if (i % 10 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return false;
}

UiClickResult ShopScene::Click(std::string_view path) {
    return Click(Find(path));
}

UiClickResult ShopScene::Click(GameObject* object) {
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    return button ? UiClick::ClickButton(*backend, *button)
                  : UiClickResult{false, "no button there"};
}

int ShopScene::CommitsOfClick(GameObject* object) {
    // Registered after the services' own frame-end commit, so each entry follows it.
    std::vector<int64_t> atFrameEnd;
    const ListenerId listener = engine->onFrameEnd.AddListener(
        [&] { atFrameEnd.push_back(services->prefs().commitCount()); });
    const bool clicked = Click(object).clicked;
    engine->onFrameEnd.RemoveListener(listener);
    if (!clicked || atFrameEnd.size() < 2) {
        return -1;
    }
    return static_cast<int>(atFrameEnd.back() - atFrameEnd[atFrameEnd.size() - 2]);
}

void ShopScene::AdvanceAds(double seconds) {
    ads::AdNetwork& network = services->adNetwork();
    network.AdvanceClock(seconds);
    network.WaitUntilIdle();
    backend->RunFrames(2);
}

int ShopScene::Pref(const std::string& key, int fallback) const {
    return services->prefs().GetInt(key, fallback);
}

void ShopScene::SetDiamonds(int diamonds) {
    GameManager::instance->IncreaseDiamond(diamonds -
                                           ReadPref(services->prefs(), PrefKeys::Diamond));
}

}  // namespace orbitune::testing
