#include "app/GameApp.h"

#include "app/AutoplayBot.h"
#include "app/AutoplayShopper.h"
#include "app/PlatformServices.h"
#include "content/CatalogueFile.h"
#include "content/Loader.h"
#include "content/PlayerSongLibrary.h"
#include "content/SongsDataUpdater.h"
#include "data/MusicLevelDesigner.h"
#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "editor/EditorScene.h"
#include "editor/LevelEditor.h"
#include "gameplay/GameManager.h"
#include "gameplay/Lane.h"
#include "gameplay/LevelGenerator.h"
#include "gameplay/Pipe.h"
#include "gameplay/Plateform.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSetup.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/Display.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/imgui/ImGuiEditorUi.h"
#include "platform/imgui/ImGuiOverlay.h"
#include "platform/io/ContentUrl.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiClick.h"
#include "scene/GameScene.h"
#include "services/InterstitialAd.h"
#include "themes/PipeMaterialChanger.h"
#include "ui/CalibrationPanel.h"
#include "ui/PlayerSongImporter.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include "platform/DataPaths.h"
#include "platform/analytics/AnalyticsClient.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

namespace orbitune {
namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A player closes an ad once its close button shows; a rewarded one, not before it has
// paid (closed early it pays nothing).
bool WouldClose(const ads::ShownAd& ad) {
    return ad.closeEnabled && (!ad.rewarded || ad.rewardEarned);
}

// Samples per pixel from the settings (checked when read); below 0 the renderer chooses.
int MultisamplingSetting(const Settings& settings) {
    constexpr int kRendererChooses = -1;
    return settings.GetInt(SettingKeys::Multisampling, kRendererChooses);
}

}  // namespace

GameApp::GameApp(CommandLine commandLine) : _cl(std::move(commandLine)) {}

GameApp::~GameApp() {
    _shopper.reset();
    _offscreen.reset();
    // The scene goes first (its sources use the audio device), the engine last (the
    // services unhook from its frame events).
    if (_engine) {
        _engine->Shutdown();
    }
    _scene.reset();
    _services.reset();
    _engine.reset();
}

std::string GameApp::ResolveAssetsDir() const {
    if (_cl.assetsDir) {
        return *_cl.assetsDir;
    }
    if (const char* env = std::getenv("ORBITUNE_ASSETS")) {
        return env;
    }
    return DataPaths::BundledAssetsDir();
}

bool GameApp::LoadSettings() {
    std::string assets = ResolveAssetsDir();
    _settings.SetAssetsDir(std::filesystem::absolute(assets).lexically_normal().string());
    SettingKeys::DeclareAll(_settings);
    std::string error;
    if (!_settings.LoadFile(assets + "/settings.json", error)) {
        Log::Error("The bundled " + error + "; keeping the defaults");
    }
    if (_cl.settingsFile && !_settings.LoadFile(*_cl.settingsFile, error)) {
        std::fprintf(stderr, "orbitune: the %s\n", error.c_str());
        return false;
    }
    for (const auto& assignment : _cl.settingOverrides) {
        if (!_settings.ApplyOverride(assignment, error)) {
            std::fprintf(stderr, "orbitune: --set %s: %s\n", assignment.c_str(), error.c_str());
            return false;
        }
    }
    if (_cl.contentBase) {
        _settings.Set(SettingKeys::ContentBaseUrl, *_cl.contentBase);
    }
    if (_cl.fullscreen) {
        // For this run only, like any --set of the player's settings.
        _settings.Set("player.fullscreen", true);
    }
    if (_cl.reachability) {
        _settings.Set(SettingKeys::Reachability, *_cl.reachability);
    } else if (_cl.autoplay || _cl.editor) {
        // The bot and the editor play the bundled content; they wait for no network route.
        _settings.Set(SettingKeys::Reachability, "online");
    }
    return true;
}

bool GameApp::BuildGame(bool window) {
    _engine = std::make_unique<Engine>();
    PlatformServices::Options options;
    options.dataDir = _cl.dataDir.value_or("");
    options.window = window;
    _services = std::make_unique<PlatformServices>(*_engine, _settings, options);
    if (window) {
        // Before the scene: its audio sources take their voices from this device.
        _services->UseAudioDevice(SdlAudioDevice::OpenOrFallback());
    }
    _scene = std::make_unique<GameScene>(*_engine, _settings.assetsDir());
    _scene->playerDataDir = DataPaths::DataDir(_cl.dataDir.value_or(""));
    _scene->Build();
    const std::string failure = _scene->AssemblyFailure();
    if (!failure.empty()) {
        Log::Error(failure);
        if (_cl.autoplay) {
            // Its console log is off.
            std::fprintf(stderr, "orbitune: %s\n", failure.c_str());
        }
        return false;
    }
    return true;
}

bool GameApp::AttachScreenshot(HeadlessBackend& backend) {
    if (!_cl.screenshot) {
        return true;
    }
    std::string error;
    // A picture, not a frame rate: smooth edges unless the settings ask otherwise.
    constexpr int kScreenshotSamples = 4;
    const int asked = MultisamplingSetting(_settings);
    _offscreen = OffscreenRenderer::Create(*_engine, 540, 960, _settings.assetsDir(), error,
                                           asked < 0 ? kScreenshotSamples : asked);
    if (!_offscreen) {
        std::fprintf(stderr, "orbitune: no off-screen renderer for the screenshot: %s\n",
                     error.c_str());
        return false;
    }
    _engine->Provide<Display>(_offscreen.get());
    int wanted = *_cl.frames;
    _engine->onRender.AddListener([this, &backend, wanted] {
        _offscreen->RenderFrame(_engine->time().deltaTime());
        if (backend.framesRun() == wanted && !_screenshotWritten) {
            _screenshotWritten = _offscreen->CaptureFramePng(*_cl.screenshot);
        }
    });
    return true;
}

int GameApp::Run() {
    if (!LoadSettings()) {
        return 2;  // the reason is printed
    }
    if (_cl.analyticsEvents) {
        std::string dataDir = DataPaths::DataDir(_cl.dataDir.value_or(""));
        analytics::AnalyticsClient::PrintStoredEvents(
            analytics::AnalyticsClient::StorePathIn(dataDir), std::cout);
        return 0;
    }
    if (_cl.autoplay) {
        Log::SetConsoleEnabled(false);
    }
    std::optional<std::string> playerSong;
    if (_cl.songFile) {
        playerSong = AddPlayerSong();
    }
    // The autoplay runs on the virtual clock (its screenshots draw off-screen) unless it is
    // watched in the window.
    bool window = !_cl.headless && (!_cl.autoplay || _cl.watch);
    if (!BuildGame(window)) {
        return 1;
    }
    std::optional<int> playerSongPosition;
    if (playerSong) {
        playerSongPosition = SelectPlayerSong(*playerSong);
    }
    if (_cl.editor) {
        return RunEditor();
    }
    if (_cl.autoplay) {
        return RunAutoplay(playerSongPosition);
    }
    if (window) {
        return RunWindow();
    }
    return RunHeadless();
}

std::optional<std::string> GameApp::AddPlayerSong() {
    std::vector<std::string> taken;
    for (const NewLevelData& level : CatalogueFile::Load(_settings.assetsDir()).levels) {
        taken.push_back(level.Name);
    }
    PlayerSongLibrary library(DataPaths::DataDir(_cl.dataDir.value_or("")));
    for (const NewLevelData& level : library.LoadAll()) {
        taken.push_back(level.Name);
    }
    const LevelDifficulty difficulty =
        ParseLevelDifficulty(_cl.difficulty.value_or("normal")).value_or(LevelDifficulty::Normal);
    std::printf("orbitune: making a level from %s ...\n", _cl.songFile->c_str());
    std::fflush(stdout);
    PlayerSongLibrary::AddResult added = library.Add(*_cl.songFile, difficulty, taken);
    if (!added.level) {
        // Bad input: say what was wrong and play on with the songs there are.
        std::fprintf(stderr, "orbitune: %s\n", added.error.c_str());
        return std::nullopt;
    }
    std::printf("orbitune: \"%s\": %zu disks (%s)\n", added.level->Name.c_str(),
                added.level->allDiskData.size(),
                added.reused ? "kept from before" : LevelDifficultyName(difficulty));
    return added.level->Name;
}

std::optional<int> GameApp::SelectPlayerSong(const std::string& name) {
    const std::vector<NewLevelData>& songs = _scene->catalogue->allLevelData;
    for (size_t i = 0; i < songs.size(); ++i) {
        if (songs[i].Name == name) {
            const int position = static_cast<int>(i);
            _services->prefs().SetInt(PrefKeys::Music, position);
            _services->prefs().SetInt(PrefKeys::SongOwned(position), 1);
            return position;
        }
    }
    std::fprintf(stderr, "orbitune: \"%s\" is not in the song catalogue\n", name.c_str());
    return std::nullopt;
}

SdlBackend::Options GameApp::WindowOptions() const {
    SdlBackend::Options options;
    options.assetsDir = _settings.assetsDir();
    // The player's stored choices (or this run's --fullscreen) from the first frame on.
    const PlayerSettings* player =
        PlayerSetup::Instance ? &PlayerSetup::Instance->settings() : nullptr;
    options.fullscreen = player ? player->fullscreenOn() : _cl.fullscreen;
    options.msaaSamples = player && player->multisampling >= 0
                              ? static_cast<int>(player->multisampling)
                              : MultisamplingSetting(_settings);
    return options;
}

bool GameApp::OpenWindow(SdlBackend& backend) {
    std::string error;
    if (!backend.Open(error)) {
        if (error == "no display") {
            std::fprintf(stderr,
                         "orbitune: there is no display to open the game's window on.\n"
                         "To play without one, let the bot play headless:\n"
                         "  orbitune --headless --autoplay --song 0\n"
                         "(orbitune --help lists every option)\n");
        } else {
            std::fprintf(stderr, "orbitune: no window could be opened (%s); try --headless\n",
                         error.c_str());
        }
        return false;
    }
    _services->UseDevice(nullptr);
    _engine->Provide<Device>(&backend.device());
    _engine->Provide<Display>(&backend);
    backend.onApplicationFocus.AddListener(
        [this](bool focused) { _engine->onApplicationFocus.Invoke(focused); });
    backend.onFileDropped.AddListener(
        [this](const std::string& path) { _engine->onFileDropped.Invoke(path); });
    _engine->onApplicationFocus.AddListener([this](bool focused) { _windowFocused = focused; });
    return true;
}

int GameApp::RunWindow() {
    SdlBackend::Options options = WindowOptions();
    options.frames = _cl.frames;
    options.screenshot = _cl.screenshot;
    if (_cl.editor) {
        // The game keeps its portrait picture on the left; the panel opens beside it.
        options.width = kEditorWindowWidth;
        options.gameWidth = kEditorGameWidth;
        options.title = "Orbitune level editor";
    }
    SdlBackend backend(*_engine, options);
    if (!OpenWindow(backend)) {
        return 1;
    }
    std::string error;
    std::unique_ptr<ImGuiOverlay> overlay;
    ImGuiEditorUi editorUi;
    if (_cl.editor) {
        overlay = ImGuiOverlay::Create(backend.window(), backend.glContext(), error);
        if (!overlay) {
            std::fprintf(stderr, "orbitune: the editor's panel cannot be drawn: %s\n",
                         error.c_str());
            return 1;
        }
        constexpr float gap = 4.0f;
        editorUi.SetPanelPlace(kEditorGameWidth + gap, 0.0f,
                               static_cast<float>(kEditorWindowWidth - kEditorGameWidth) - gap,
                               static_cast<float>(options.height));
        if (_cl.editorControls) {
            editorUi.WriteControlsTo(*_cl.editorControls);
        }
        _engine->Provide<EditorUi>(&editorUi);
        backend.SetOverlay(overlay.get());
    }
    int status = backend.Run();
    _engine->Shutdown();
    backend.SetOverlay(nullptr);
    _engine->Provide<EditorUi>(nullptr);
    return status;
}

int GameApp::RunEditor() {
    if (_cl.song) {
        const int offered = _scene->catalogue->OfferedCount();
        if (*_cl.song >= offered) {
            std::fprintf(stderr, "orbitune: there is no song %d (the catalogue offers %d)\n",
                         *_cl.song, offered);
            return 1;
        }
        _services->prefs().SetInt(PrefKeys::Music, *_cl.song);
    }
    EditorScene::Add(*_engine, *_scene, DataPaths::DataDir(_cl.dataDir.value_or("")));
    return RunWindow();
}

int GameApp::RunHeadless() {
    HeadlessBackend backend(*_engine);
    _services->AttachTo(backend);
    if (!AttachScreenshot(backend)) {
        return 1;
    }
    int frames = _cl.frames.value_or(600);
    auto start = Clock::now();
    backend.RunFrames(frames);
    std::printf("headless: ran %d frames of the game scene in %lld ms\n", frames,
                MillisecondsSince(start));
    if (_cl.screenshot && !_screenshotWritten) {
        std::fprintf(stderr, "orbitune: the screenshot could not be written\n");
        return 1;
    }
    return 0;
}

bool GameApp::WaitFor(FrameDriver& backend, const std::function<bool()>& condition, int maxFrames) {
    // Downloads and decodes finish on their own threads in real time: while the loader
    // waits on one, frames are not counted and a short sleep now and then leaves it the
    // processor; everything else (the level preparation) runs at full speed.
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    int frames = 0;
    int waits = 0;
    while (!condition()) {
        const bool waitingOnThreads = _scene->loader && _scene->loader->isLoadingSong();
        if (waitingOnThreads ? Clock::now() > deadline : frames >= maxFrames) {
            return false;
        }
        if (!backend.RunFrame()) {
            return condition();
        }
        if (!waitingOnThreads) {
            ++frames;
        } else if (++waits % 8 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

void GameApp::WaitOutAd(FrameDriver& backend) {
    const ads::AdNetwork& network = _services->adNetwork();
    if (!network.shownAd()) {
        return;
    }
    // The game is held under the ad; the ad's own clock runs in real time.
    const bool closesByItself = network.config().closesByItself;
    const auto until = Clock::now() + std::chrono::seconds(60);
    std::optional<Clock::time_point> pressedAt;
    while (Clock::now() < until) {
        const std::optional<ads::ShownAd> shown = network.shownAd();
        if (!shown) {
            break;
        }
        // One press; another only if the first was lost (the close runs on the ad's thread).
        const bool pressAgain = !pressedAt || Clock::now() - *pressedAt > std::chrono::seconds(5);
        if (!closesByItself && WouldClose(*shown) && pressAgain) {
            const glm::vec4 close = ads::AdLayout::CloseButton;
            UiClick::Tap(backend, {close.x + close.z / 2.0f, close.y + close.w / 2.0f});
            pressedAt = Clock::now();
            continue;
        }
        if (!backend.RunFrame()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more frame takes the overlay down.
    backend.RunFrame();
}

void GameApp::DismissHouseAd(FrameDriver& backend) {
    InterstitialAd* house = _scene->houseAds.interstitial;
    if (!house || !house->isShown()) {
        return;
    }
    // As a player would: skip the video once the button shows, then close the end card.
    if (house->shownPhase() == 0) {
        WaitFor(
            backend,
            [&] { return house->shownPhase() != 0 || house->skipButton->activeInHierarchy(); },
            60 * 30);
        if (house->shownPhase() == 0) {
            UiClick::ClickButton(backend, *house->skipButton->GetComponent<Button>());
        }
    }
    if (house->isShown()) {
        UiClickResult closed =
            UiClick::ClickButton(backend, *house->closeButton->GetComponent<Button>());
        if (!closed) {
            Log::Error("Autoplay: the house ad could not be closed: " + closed.problem);
        }
    }
}

bool GameApp::WaitInRealTime(FrameDriver& backend, const std::function<bool()>& condition,
                             std::chrono::seconds limit,
                             const std::function<bool()>& waitingOnThreads) {
    const auto until = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= until || !backend.RunFrame()) {
            return condition();
        }
        // Downloads and decodes run on their own threads; frames meanwhile cost little.
        if (!waitingOnThreads || waitingOnThreads()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

bool GameApp::Click(FrameDriver& backend, const std::string& path) {
    Button* button = _scene->layout.FindButton(path);
    if (!button) {
        Log::Error("Autoplay: there is no button " + path);
        return false;
    }
    return ClickButton(backend, *button, path);
}

bool GameApp::ClickButton(FrameDriver& backend, Button& button, const std::string& name) {
    // A full-screen ad covers the buttons until it closes; one may also come up during the
    // press.
    ads::AdNetwork& network = _services->adNetwork();
    UiClickResult result;
    for (int attempt = 0; attempt < 3 && !result; ++attempt) {
        WaitOutAd(backend);
        DismissHouseAd(backend);
        result = UiClick::ClickButton(backend, button);
        if (!network.shownAd()) {
            break;
        }
    }
    if (!result) {
        const std::string line = "Autoplay: " + (name.empty() ? button.gameObject().name : name) +
                                 " could not be clicked: " + result.problem;
        Log::Error(line);
        std::fprintf(stderr, "orbitune: %s\n", line.c_str());
    }
    return result.clicked;
}

bool GameApp::WaitForPlayScreen(FrameDriver& backend, int run) {
    LogCapture log;
    ViewController& view = *_scene->view;
    bool failed = false;
    // A download ends on its own (the HTTP client bounds stalled and crawling servers);
    // the limit only guards against a hang.
    // Frames run at full speed except while the song downloads or decodes: the level's
    // preparation (one record a frame) is the game's own work.
    bool ready = WaitInRealTime(
        backend,
        [&] {
            failed = log.ContainsPrefix("Error in Song loading ");
            return failed || view.IsShown(Screen::PlayScreen);
        },
        kSplashLimit, [&] { return _scene->loader && _scene->loader->isLoadingSong(); });
    if (!ready || failed) {
        std::fprintf(stderr, "orbitune: run %d could not start: the song did not load (%s)\n", run,
                     failed ? "download failed" : "timed out on the splash screen");
        return false;
    }
    // The free-reward offer may come up a moment after the play screen (its check waits
    // 500 ms of the engine's unscaled clock: 30 frames headless); close it.
    backend.RunFrames(45);
    // At the fifth finished song the store's review sheet asks for a rating: not now. It
    // lies over the offer, so it goes first.
    GameObject* sheet = UiClick::Find(_engine->scene(), "ReviewSheet/Sheet");
    if (sheet && sheet->activeInHierarchy()) {
        UiClick::ClickButton(backend, _engine->scene(), "ReviewSheet/Sheet/Card/NotNow_Button");
    }
    GameObject* offer = _scene->layout.Find("FreeRewardPopUp/Content/Offer");
    if (offer && offer->activeInHierarchy()) {
        // Until its card has scaled in: the game's time stands still under an ad, so the
        // card's scale-in waits for an ad shown over it to close.
        WaitOutAd(backend);
        DismissHouseAd(backend);
        backend.RunFrames(30);
        Click(backend, "FreeRewardPopUp/Content/Offer/Card/Close_Button");
    }
    return true;
}

bool GameApp::StartRunFromPlayScreen(FrameDriver& backend, AutoplayBot& bot, int run) {
    if (!WaitForPlayScreen(backend, run)) {
        return false;
    }
    if (_shopper) {
        // A bought song is loaded at once and leads back to the play screen.
        if (_shopper->BuySong() && !WaitForPlayScreen(backend, run)) {
            return false;
        }
        _shopper->BuyBall();
    }
    bot.Release();
    return Click(backend, "PlayScreen/Content/Play_Button") &&
           WaitFor(
               backend, [&] { return _scene->view->IsShown(Screen::GamePlayScreen); }, 10);
}

std::string GameApp::PlayRun(FrameDriver& backend, AutoplayBot& bot) {
    ViewController& view = *_scene->view;
    double clipSeconds = _scene->song->clip() ? _scene->song->clip()->length() : 0.0;
    // The song and ten seconds more, counted in frames of 1/60 s: a run that has not ended
    // by then has stalled. A window's frames count by their real length.
    const double limit = std::floor(clipSeconds * 60 + 600);
    // A window that lost the focus pauses the run; a player resumes it on coming back.
    GameObject* resume = _scene->layout.Find("PausePopUp/Content/PausedGroup/Resume_Button");
    for (double frames = 0.0; frames < limit; frames += backend.frameSeconds() * 60.0) {
        if (_cl.frames && backend.framesRun() >= *_cl.frames) {
            return "stopped";
        }
        if (!_cl.frames) {
            WaitOutAd(backend);
            DismissHouseAd(backend);
        }
        if (resume && resume->activeInHierarchy() && _windowFocused) {
            bot.Release();
            Click(backend, "PausePopUp/Content/PausedGroup/Resume_Button");
        }
        bot.BeforeFrame();
        if (!backend.RunFrame()) {
            return "stopped";
        }
        bot.AfterFrame();
        if (view.IsShown(Screen::GameFinishScreen)) {
            return "finished";
        }
        if (view.IsShown(Screen::GameOverScreen)) {
            return "gameover";
        }
    }
    return "stalled";
}

std::string GameApp::Summary(int song, const std::string& result, const AutoplayBot& bot,
                             long long frames, long long wallMs) const {
    const auto& t = bot.tally();
    int diamonds = ReadPref(_services->prefs(), PrefKeys::Diamond);
    char line[512];
    std::snprintf(line, sizeof line,
                  "summary: song=%d result=%s score=%d hits=%d misses=%d obstacles=%d health=%d "
                  "diamonds=%d frames=%lld wall_ms=%lld",
                  song, result.c_str(), _scene->game->score, t.hits, t.misses, t.obstacles,
                  _scene->game->GetHealth(), diamonds, frames, wallMs);
    return line;
}

int GameApp::RunAutoplay(std::optional<int> playerSongPosition) {
    if (_cl.songFile && !playerSongPosition) {
        return 1;
    }
    const std::optional<int> song = _cl.songFile ? playerSongPosition : _cl.song;
    const int offered = _scene->catalogue->OfferedCount();
    if (song && *song >= offered) {
        std::fprintf(stderr, "orbitune: there is no song %d (the catalogue offers %d)\n", *song,
                     offered);
        return 1;
    }
    if (!_cl.watch) {
        HeadlessBackend backend(*_engine);
        _services->AttachTo(backend);
        if (!AttachScreenshot(backend)) {
            return 1;
        }
        return RunAutoplayOn(backend, playerSongPosition);
    }
    // Launched as a player launches the game; the bot's --frames and --screenshot are its
    // own, so the window does not stop by itself.
    SdlBackend window(*_engine, WindowOptions());
    if (!OpenWindow(window)) {
        return 1;
    }
    _watchWindow = &window;
    const int status = RunAutoplayOn(window, playerSongPosition);
    _engine->Shutdown();
    _watchWindow = nullptr;
    return status;
}

int GameApp::RunAutoplayOn(FrameDriver& backend, std::optional<int> playerSongPosition) {
    if (_cl.songFile) {
        return RunAutoplaySong(backend, *playerSongPosition);
    }
    if (_cl.open) {
        return RunAutoplayShop(backend, *_cl.open);
    }
    if (_cl.song) {
        return RunAutoplaySong(backend, *_cl.song);
    }
    return RunAutoplayRuns(backend, _cl.runs);
}

bool GameApp::WriteWindowScreenshot(FrameDriver& backend) {
    if (_watchWindow && _cl.screenshot && _cl.frames && backend.framesRun() >= *_cl.frames &&
        !_screenshotWritten) {
        _screenshotWritten = _watchWindow->CaptureFramePng(*_cl.screenshot);
    }
    return !_cl.screenshot || _screenshotWritten;
}

void GameApp::ReportFrameRate(long long frames,
                              std::chrono::steady_clock::time_point runStart) const {
    if (!_watchWindow) {
        return;
    }
    const double seconds = static_cast<double>(MillisecondsSince(runStart)) / 1000.0;
    std::fprintf(stderr, "orbitune: the run drew %lld frames in %.1f s (%.1f fps)\n", frames,
                 seconds, seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0);
}

int GameApp::RunAutoplaySong(FrameDriver& backend, int song) {
    _services->prefs().SetInt(PrefKeys::Music, song);
    AutoplayBot bot(*_scene, backend, !_cl.noSteer);
    auto start = Clock::now();
    if (!StartRunFromPlayScreen(backend, bot, 1)) {
        return 1;
    }
    int64_t firstFrame = backend.framesRun();
    const auto runStart = Clock::now();
    std::string result = PlayRun(backend, bot);
    bot.Release();
    long long frames = backend.framesRun() - firstFrame;
    ReportFrameRate(frames, runStart);
    // --frames N: the screen the run ended on stays up until frame N.
    while (_cl.frames && backend.framesRun() < *_cl.frames && backend.RunFrame()) {
    }
    std::printf("%s\n", Summary(song, result, bot, frames, MillisecondsSince(start)).c_str());
    if (!WriteWindowScreenshot(backend)) {
        std::fprintf(stderr, "orbitune: the screenshot could not be written\n");
        return 1;
    }
    return result == "stalled" ? 1 : 0;
}

int GameApp::RunAutoplayShop(FrameDriver& backend, const std::string& shop) {
    if (!WaitForPlayScreen(backend, 1)) {
        return 1;
    }
    const bool settings = shop.starts_with("settings") || shop.starts_with("calibration");
    const bool opened =
        settings ? OpenSettings(backend, shop)
        : shop == "songs"
            ? Click(backend, "PlayScreen/Content/Music_Button")
            : Click(backend, "PlayScreen/Content/Skins_Button") &&
                  (shop != "diamonds" || Click(backend, "BallShopScreen/Content/Diamonds_Button"));
    if (!opened) {
        std::fprintf(stderr, "orbitune: the %s could not be opened\n", shop.c_str());
        return 1;
    }
    const bool songAdded = !_cl.addSong || AddSongThroughShop(backend);
    // The shop's pictures and preview download on their own threads.
    while (_cl.frames && backend.framesRun() < *_cl.frames) {
        if (shop == "calibration-taps") {
            TapAlongCalibration(backend);
        }
        if (!backend.RunFrame()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!WriteWindowScreenshot(backend)) {
        std::fprintf(stderr, "orbitune: the screenshot could not be written\n");
        return 1;
    }
    return songAdded ? 0 : 1;
}

// As a player does it: the shop's button opens the pop-up, and the file arrives as one
// dropped on the window.
bool GameApp::AddSongThroughShop(FrameDriver& backend) {
    if (!Click(backend, "SongsShopScreen/Content/AddSong_Button")) {
        return false;
    }
    // The pop-up's card scales in.
    backend.RunFrames(20);
    std::optional<PlayerSongImporter::Outcome> outcome;
    const ListenerId listener = _scene->songImporter->onFinished.AddListener(
        [&outcome](const PlayerSongImporter::Outcome& finished) { outcome = finished; });
    _engine->onFileDropped.Invoke(*_cl.addSong);
    // The level is made on a thread of its own; a long song takes some seconds.
    WaitInRealTime(
        backend, [&] { return outcome.has_value(); }, std::chrono::seconds(600));
    _scene->songImporter->onFinished.RemoveListener(listener);
    if (!outcome) {
        std::fprintf(stderr, "orbitune: no level was made from %s in time\n", _cl.addSong->c_str());
        return false;
    }
    std::fprintf(outcome->added ? stdout : stderr, "orbitune: %s\n", outcome->message.c_str());
    return outcome->added;
}

bool GameApp::OpenSettings(FrameDriver& backend, const std::string& what) {
    if (!Click(backend, "PlayScreen/Content/Settings_Button")) {
        return false;
    }
    if (what == "settings") {
        return true;
    }
    return Click(backend, "SettingsPopUp/Content/Card/Rows/Calibrate/Calibrate_Button") &&
           (what == "calibration" ||
            Click(backend, "CalibrationPopUp/Content/Card/Ready/Start_Button"));
}

void GameApp::TapAlongCalibration(FrameDriver& backend) {
    ViewController* view = ViewController::Instance;
    auto* panel = view ? view->GetPopUp<CalibrationPanel>(PopUp::CalibrationPopUp) : nullptr;
    if (!panel || panel->stage() != CalibrationPanel::Stage::Collecting) {
        return;
    }
    // The next frame reads the track a frame on: tap in the frame that reaches the target.
    const double next = panel->clickTrack()->time() + backend.frameSeconds();
    const std::vector<double>& beats = panel->beats();
    const size_t tapped = panel->taps().size();
    if (tapped < beats.size()) {
        constexpr double kJitter[] = {0.0, 0.012, -0.009, 0.006, -0.012};
        const double target = beats[tapped] + 0.040 + kJitter[tapped % std::size(kJitter)];
        if (next >= target) {
            backend.TapKey(KeyCode::Space);
        }
    }
}

int GameApp::RunAutoplayRuns(FrameDriver& backend, int runs) {
    AutoplayBot bot(*_scene, backend, !_cl.noSteer);
    ViewController& view = *_scene->view;
    if (_cl.spend) {
        _shopper = std::make_unique<AutoplayShopper>(
            *_scene, _services->prefs(),
            [this, &backend](const std::string& path) { return Click(backend, path); },
            [this, &backend](Button& button) { return ClickButton(backend, button); },
            [&backend](int frames) { backend.RunFrames(frames); });
    }
    for (int run = 1; run <= runs; ++run) {
        auto start = Clock::now();
        if (!StartRunFromPlayScreen(backend, bot, run)) {
            return 1;
        }
        int song = _services->prefs().GetInt(PrefKeys::Music);
        bot.ResetTally();
        int64_t firstFrame = backend.framesRun();
        const auto runStart = Clock::now();
        std::string result = PlayRun(backend, bot);
        bot.Release();
        long long frames = backend.framesRun() - firstFrame;
        ReportFrameRate(frames, runStart);
        std::printf("%s\n", Summary(song, result, bot, frames, MillisecondsSince(start)).c_str());
        std::fflush(stdout);
        if (result == "stopped") {
            break;
        }
        if (result == "stalled") {
            return 1;
        }
        if (run == runs) {
            break;
        }
        // On to the next run through the screen's own button: the next song after a
        // finish, the same song again after a game over.
        WaitFor(
            backend, [] { return false; }, 30);
        const char* next = view.IsShown(Screen::GameFinishScreen)
                               ? "GameFinishScreen/Content/Next_Button"
                               : "GameOverScreen/Content/NoThanks_Button";
        if (!Click(backend, next)) {
            std::fprintf(stderr, "orbitune: run %d could not start: %s was not clickable\n",
                         run + 1, next);
            return 1;
        }
    }
    if (!WriteWindowScreenshot(backend)) {
        std::fprintf(stderr, "orbitune: the screenshot could not be written\n");
        return 1;
    }
    return 0;
}

}  // namespace orbitune
