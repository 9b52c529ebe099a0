/*
 * Builds a headless game around one chosen song and steps it frame by frame with the autoplay bot.
 * Services, scene, backend and bot are made in that order, since later pieces are built from
 * earlier ones. A caller waits for the play screen, starts a run, then plays frames until the run
 * is over, all through the one backend and engine.
 */
#include "BenchGame.h"

#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "platform/Log.h"
#include "platform/ads/AdNetwork.h"
#include "platform/io/PlayerPrefs.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace orbitune::bench {

const std::string& BenchGame::AssetsDir() {
    static const std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
    return assets;
}

GameSceneOptions BenchGame::WithoutHouseAds() {
    GameSceneOptions options;
    options.houseAds = false;
    return options;
}

BenchGame::BenchGame(const std::string& name, int song, GameSceneOptions options) {
    Log::SetConsoleEnabled(false);
    SettingKeys::LoadBundled(settings, AssetsDir());
    // The bundled songs, with no wait for a network route.
    settings.Set(SettingKeys::Reachability, "online");
    const auto dir = std::filesystem::temp_directory_path() / ("orbitune-bench-" + name);
    // Drops whatever an earlier game of the same name stored, so each starts from empty
    // preferences. Two games alive at once need different names.
    std::filesystem::remove_all(dir);
    services = std::make_unique<PlatformServices>(engine, settings,
                                                  PlatformServices::Options{dir.string()});
    // Read by the start-up loader.
    services->prefs().SetInt(PrefKeys::Music, song);
    scene = std::make_unique<GameScene>(engine, AssetsDir(), std::move(options));
    scene->Build();
    backend = std::make_unique<HeadlessBackend>(engine);
    services->AttachTo(*backend);
    bot = std::make_unique<AutoplayBot>(*scene, *backend, true);
}

BenchGame::~BenchGame() {
    // The engine shuts down while the scene and services still exist; the scene then goes before
    // the services, the reverse of how they were made.
    engine.Shutdown();
    scene.reset();
    services.reset();
}

bool BenchGame::WaitForPlayScreen() {
    // The song is decoded off the main thread, in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Only the backend runs here, without the bot. The limit is checked between frames, so one
    // long frame can overrun it.
    while (!scene->view->IsShown(Screen::PlayScreen)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        backend->RunFrame();
    }
    return true;
}

// The network's ads close on their own, on its clock of real time.
void BenchGame::WaitOutAd() {
    const ads::AdNetwork& network = services->adNetwork();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // The short sleep lets real time pass without spinning. After a minute the wait gives up and
    // the run starts anyway.
    while (network.shownAd() && std::chrono::steady_clock::now() < deadline) {
        backend->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more frame takes the overlay down.
    backend->RunFrame();
}

void BenchGame::StartRun() {
    WaitOutAd();
    bot->Release();
    scene->ui->OnPlay_Button();
}

void BenchGame::Frame() {
    // BM_GameFrameDensestLevel repeats these three steps by hand to time the middle one alone, so
    // a change of order here belongs there too.
    bot->BeforeFrame();
    backend->RunFrame();
    bot->AfterFrame();
}

bool BenchGame::RunOver() const {
    // Having no screen at all also counts as over, and is tested first so that currentScreen() is
    // asked only when there is one.
    return !scene->view->hasScreen() || scene->view->currentScreen() != Screen::GamePlayScreen;
}

}  // namespace orbitune::bench
