#include "app/AutoplayBot.h"
#include "app/PlatformServices.h"
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "gameplay/Disk.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/Pipe.h"
#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/AudioDecoder.h"
#include "platform/AudioSource.h"
#include "platform/ContentUrl.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/headless/HeadlessBackend.h"
#include "scene/GameScene.h"
#include "themes/PipeMaterialChanger.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

using namespace orbitune;

namespace {

// The whole game scene on the headless backend, with the densest bundled level loaded
// and a run started.
struct BenchGame {
    Settings settings;
    Engine engine;
    std::unique_ptr<PlatformServices> services;
    std::unique_ptr<GameScene> scene;
    std::unique_ptr<HeadlessBackend> backend;
    std::unique_ptr<AutoplayBot> bot;
    int song = 0;

    explicit BenchGame(int poolSize = 0) {
        Log::SetConsoleEnabled(false);
        std::string assets = std::string(ORBITUNE_SOURCE_DIR) + "/assets";
        settings.SetAssetsDir(assets);
        std::string settingsError;
        settings.LoadFile(assets + "/settings.json", settingsError);
        auto dir = std::filesystem::temp_directory_path() / "orbitune-bench";
        std::filesystem::remove_all(dir);
        services = std::make_unique<PlatformServices>(engine, settings,
                                                      PlatformServices::Options{dir.string()});
        scene = std::make_unique<GameScene>(engine, assets);
        if (poolSize > 0) {
            scene->tuning().poolSize = poolSize;
        }
        scene->Build();
        backend = std::make_unique<HeadlessBackend>(engine);
        services->AttachTo(*backend);
        bot = std::make_unique<AutoplayBot>(*scene, *backend, true);
        backend->RunFrame();
        song = DensestSong();
        services->prefs().SetInt(PrefKeys::Music, song);
        Load();
    }

    ~BenchGame() {
        engine.Shutdown();
        scene.reset();
        services.reset();
    }

    int DensestSong() const {
        const auto& levels = scene->catalogue->allLevelData;
        double best = 0;
        int index = 0;
        for (size_t i = 0; i < levels.size(); ++i) {
            const auto& disks = levels[i].allDiskData;
            if (disks.empty()) {
                continue;
            }
            double density = disks.size() / std::max(1.0f, disks.back().timeStamp);
            if (density > best) {
                best = density;
                index = static_cast<int>(i);
            }
        }
        return index;
    }

    void Load() {
        NewLevelData* record = scene->catalogue->GetCurrentSongData();
        std::shared_ptr<AudioClip> clip = record->audioClip;
        if (!clip) {
            auto url = ResolveContentUrl(settings.GetString("content.baseUrl"), record->Audio_Link);
            clip = AudioDecoder::LoadMp3File(url->substr(std::string("file://").size())).clip;
        }
        scene->song->SetClip(clip);
        scene->levelGenerator->LoadLevelDataByName(record->Name);
        backend->RunUntil(
            [&] {
                return scene->view->hasScreen() &&
                       scene->view->currentScreen() == Screen::PlayScreen;
            },
            5000);
    }

    void StartRun() {
        scene->levelGenerator->ResetCurrentIndex();
        scene->lane->spawnIndex = 0;
        scene->songManager->StartSong();
        scene->player->SetEnabled(true);
        scene->game->isgameover = false;
        scene->game->ResetHealth();
        scene->pipeChanger->pipe->TogglePipeMovement(true);
        scene->view->SwitchPanel(Screen::GamePlayScreen);
    }

    void Frame() {
        bot->BeforeFrame();
        backend->RunFrame();
        bot->AfterFrame();
    }

    bool Finished() const {
        return !scene->view->hasScreen() || scene->view->currentScreen() != Screen::GamePlayScreen;
    }

    int DisksInFlight() const {
        return static_cast<int>(std::count_if(scene->pool.begin(), scene->pool.end(), [](Disk* d) {
            return d->gameObject().activeSelf();
        }));
    }
};

// Cost of one game frame (logic only, no drawing) in the busiest stretch of the densest
// level: the run is played until the most disks are in flight, then frames are timed. The
// argument is the pool's size: the cost should follow the disks in flight, not the pool.
void BM_GameFrameDensestLevel(benchmark::State& state) {
    BenchGame game(static_cast<int>(state.range(0)));
    game.StartRun();
    int mostInFlight = 0;
    for (int i = 0; i < 60 * 40 && !game.Finished(); ++i) {
        game.Frame();
        mostInFlight = std::max(mostInFlight, game.DisksInFlight());
    }
    for (auto _ : state) {
        game.Frame();
        if (game.Finished()) {
            state.PauseTiming();
            game.StartRun();
            state.ResumeTiming();
        }
    }
    state.counters["disks_in_flight"] = game.DisksInFlight();
    state.counters["pool"] = static_cast<double>(game.scene->pool.size());
}
BENCHMARK(BM_GameFrameDensestLevel)
    ->Arg(240)
    ->Arg(700)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A whole song played headless by the bot, from run start to the finish screen.
void BM_WholeSongHeadless(benchmark::State& state) {
    BenchGame game;
    double songSeconds = game.scene->song->clip()->length();
    for (auto _ : state) {
        game.StartRun();
        while (!game.Finished()) {
            game.Frame();
        }
        state.PauseTiming();
        game.scene->view->SwitchPanel(Screen::PlayScreen);
        state.ResumeTiming();
    }
    state.counters["song_s"] = songSeconds;
    state.counters["x_real_time"] = benchmark::Counter(
        songSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeSongHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
