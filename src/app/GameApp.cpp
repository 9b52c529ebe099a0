/*
 * Runs the whole program for one parsed command line: it loads the settings, builds the engine,
 * services and scene, and hands them to the mode asked for, be it the window, headless frames, the
 * bot, the level editor or a replay. Run picks the mode and its result is the exit status.
 * BuildGame and TearDown make and drop the game as a unit, because a replay may need a fresh one
 * several times. Bot runs and replays both pass through DriveAutoplay, with either a headless or a
 * window backend. Data folders made for one run are deleted by the destructor.
 */
#include "app/GameApp.h"

#include "app/QuitGuard.h"

#include "app/PlatformServices.h"
#include "autoplay/AutoplayDriver.h"
#include "content/CatalogueFile.h"
#include "content/PlayerSongLibrary.h"
#include "content/SongsDataUpdater.h"
#include "data/MusicLevelDesigner.h"
#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "editor/EditorScene.h"
#include "editor/LevelEditor.h"
#include "gameplay/PlayerSetup.h"
#include "gameplay/ReplayShelf.h"
#include "gameplay/RunRecorder.h"
#include "platform/DataPaths.h"
#include "platform/Device.h"
#include "platform/Display.h"
#include "platform/Log.h"
#include "platform/ProgramLauncher.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/imgui/ImGuiEditorUi.h"
#include "platform/imgui/ImGuiOverlay.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/GameScene.h"
#include "ui/ReplayWatch.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace orbitune {
namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The whole file, when it is a regular file of at most `limit` bytes; else the reason.
std::string ReadFileWhole(const std::string& path, std::size_t limit, std::string& out) {
    // The error_code forms of the filesystem calls return failures here instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return "it is not a file that can be read";
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > limit) {
        return fmt::format("it is larger than {} bytes", limit);
    }
    std::ifstream in(path, std::ios::binary);
    // Stream-buffer iterators copy the raw bytes; formatted reading would skip whitespace bytes
    // and spoil a binary file.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? "it could not be read" : "";
}

// Writes beside the file and renames over it, so a kill leaves the old file or the new.
bool WriteFileWhole(const std::string& path, const std::string& bytes, std::string& error) {
    // The temporary file lies in the same folder as the target, so the rename stays within one
    // file system, where it replaces the old file in a single step.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered data may fail only when it reaches the disk, so it is flushed before the stream
        // is tested. The enclosing block then closes the file ahead of the rename.
        out.flush();
        if (!out) {
            error = temporary + " could not be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = path + ": " + ec.message();
        // The message has been copied by now, so ec can be used again for the clean-up, whose own
        // failure is ignored.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// Returns the new folder's path, or an empty string with the reason in error. mkdtemp replaces the
// six X's inside the string's own buffer, so after success pattern holds the real name.
std::string MakeScratchFolder(const std::string& prefix, std::string& error) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "XXXXXX")).string();
    // With no temporary directory the test stops at ec and mkdtemp is not called; errno has a
    // meaning only in the other case.
    if (ec || !mkdtemp(pattern.data())) {
        error = ec ? ec.message() : std::strerror(errno);
        return {};
    }
    return pattern;
}

}  // namespace

// Does no work beyond storing its arguments, so nothing can fail before Run or PlayReplay is
// called. The quit guard may be null and is tested at each use.
GameApp::GameApp(CommandLine commandLine, QuitGuard* quit)
    : _cl(std::move(commandLine)), _quit(quit) {}

GameApp::~GameApp() {
    // The game must be gone before its data folders are, since the services were built on them.
    TearDown();
    if (!_scratchDataDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_scratchDataDir, ignored);
    }
    if (_throwawayDir) {
        // The log file was opened inside the throwaway folder, so it is closed before the folder
        // is removed.
        Log::CloseFile();
        std::error_code ignored;
        std::filesystem::remove_all(*_throwawayDir, ignored);
    }
}

// Can be called again after it has run, or before any game was built: resetting an empty pointer
// does nothing and the engine is tested first. ReplayRun uses it between two games, the destructor
// at the end.
void GameApp::TearDown() {
    _offscreen.reset();
    // The scene goes first (its sources use the audio device), the engine last (the
    // services unhook from its frame events).
    if (_engine) {
        _engine->Shutdown();
    }
    _scene.reset();
    _services.reset();
    if (_quit) {
        // The guard was given the raw engine pointer in BuildGame, so it has to let go before the
        // engine is destroyed.
        _quit->Watch(nullptr);
    }
    _engine.reset();
}

bool GameApp::UseThrowawayDataDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orbitune-autoplay-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "orbitune: no temporary folder for the bot's store in %s: %s\n",
                     std::filesystem::temp_directory_path().c_str(), std::strerror(errno));
        return false;
    }
    // Remembering the folder here is what marks it for deletion. A folder named with --data-dir
    // does not pass through this method and is left alone.
    _throwawayDir = pattern;
    // Later lookups of the data folder read this option, so the store, the log and the player's
    // songs all land in the throwaway folder.
    _cl.dataDir = pattern;
    return true;
}

// A log that cannot be opened costs a warning and no more. The result of creating the folder is
// not tested, because opening the file in it shows the same failure.
void GameApp::OpenLogFile() {
    const std::filesystem::path dir = DataPaths::DataDir(_cl.dataDir.value_or(""));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (!Log::OpenFile((dir / "orbitune.log").string(), error)) {
        Log::Warning("No log file in " + dir.string() + ": " + error);
    }
}

// The command line wins over the ORBITUNE_ASSETS environment variable, and that over the bundled
// folder.
std::string GameApp::ResolveAssetsDir() const {
    if (_cl.assetsDir) {
        return *_cl.assetsDir;
    }
    if (const char* env = std::getenv("ORBITUNE_ASSETS")) {
        return env;
    }
    return DataPaths::BundledAssetsDir();
}

// Later layers overwrite earlier ones: the bundled file, then --settings, then each --set in the
// order typed, then the options that have names of their own. Stops at the first bad layer and
// returns false with the reason printed.
bool GameApp::LoadSettings() {
    SettingKeys::LoadBundled(_settings, ResolveAssetsDir());
    std::string error;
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
        // Applied after the --set overrides, so --content-base wins when both name the address.
        _settings.Set(SettingKeys::ContentBaseUrl, *_cl.contentBase);
    }
    if (_cl.fullscreen) {
        // For this run only, like any --set of the player's settings.
        _settings.Set(SettingKeys::PlayerFullscreen, true);
    }
    if (_cl.reachability) {
        // An explicit choice comes first: "--autoplay --offline" stays offline instead of being
        // put online by the branch below.
        _settings.Set(SettingKeys::Reachability, *_cl.reachability);
    } else if (_cl.autoplay || _cl.editor) {
        // The bot and the editor play the bundled content; they wait for no network route.
        _settings.Set(SettingKeys::Reachability, "online");
    }
    return true;
}

// The order matters: services are built on the engine, and the scene on both. On failure it
// returns false but leaves the scene standing, so ReplayRun can still ask it for the reason.
bool GameApp::BuildGame(bool window, bool sound) {
    _engine = std::make_unique<Engine>();
    if (_quit) {
        _quit->Watch(_engine.get());
    }
    PlatformServices::Options options;
    options.dataDir = _cl.dataDir.value_or("");
    options.window = window;
    _services = std::make_unique<PlatformServices>(*_engine, _settings, options);
    if (window && sound) {
        // Before the scene: its audio sources take their voices from this device.
        _services->UseAudioDevice(SdlAudioDevice::OpenOrFallback());
    }
    _scene = std::make_unique<GameScene>(*_engine, _settings.assetsDir());
    // Set before Build, so the path is in place while the scene is being put together.
    _scene->playerDataDir = DataPaths::DataDir(_cl.dataDir.value_or(""));
    _scene->Build();
    if (_scene->recorder) {
        // Kept apart from the scene, which a window's end takes down before --replay-out.
        _scene->recorder->onRecorded.AddListener([this](const Replay& r) { _lastReplay = r; });
    }
    if (_scene->watch) {
        // A replay's window finds what this game found.
        _scene->watch->program = ProgramLauncher::OwnProgram();
        _scene->watch->sharedArguments = {"--assets-dir", _settings.assetsDir()};
        if (_cl.contentBase) {
            _scene->watch->sharedArguments.insert(_scene->watch->sharedArguments.end(),
                                                  {"--content-base", *_cl.contentBase});
        }
    }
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

// Returns true when no screenshot was asked for, so callers can treat false as a real failure. It
// must run before the first frame, as the capture hangs on the engine's render event.
bool GameApp::AttachScreenshot(HeadlessBackend& backend) {
    if (!_cl.screenshot) {
        return true;
    }
    std::string error;
    // A picture, not a frame rate: smooth edges unless the settings ask otherwise.
    constexpr int kScreenshotSamples = 4;
    // A negative setting means no choice was made and gives 4 samples; 0 is a choice and stays 0.
    const int asked = _settings.GetInt(SettingKeys::Multisampling);
    _offscreen = OffscreenRenderer::Create(*_engine, 540, 960, _settings.assetsDir(), error,
                                           asked < 0 ? kScreenshotSamples : asked);
    if (!_offscreen) {
        std::fprintf(stderr, "orbitune: no off-screen renderer for the screenshot: %s\n",
                     error.c_str());
        return false;
    }
    _engine->Provide<Display>(_offscreen.get());
    int wanted = *_cl.frames;
    // The backend is captured by reference, so no frame may be rendered once it is gone. Each
    // frame is drawn, but just the one whose count equals the wanted number is saved, and the flag
    // keeps it from being written twice.
    _engine->onRender.AddListener([this, &backend, wanted] {
        _offscreen->RenderFrame(_engine->time().deltaTime());
        if (backend.framesRun() == wanted && !_screenshotWritten) {
            _screenshotWritten = _offscreen->CaptureFramePng(*_cl.screenshot);
        }
    });
    return true;
}

// Exit status 2 means the settings could not be read, 1 that something else failed, 0 success. The
// steps run from cheap to costly: modes that need no game, or build their own, return before
// BuildGame is called here.
int GameApp::Run() {
    if (!LoadSettings()) {
        return 2;  // the reason is printed
    }
    // Reads the stored events straight from the data folder and leaves, without opening a log or
    // building a game.
    if (_cl.analyticsEvents) {
        std::string dataDir = DataPaths::DataDir(_cl.dataDir.value_or(""));
        analytics::AnalyticsClient::PrintStoredEvents(
            analytics::AnalyticsClient::StorePathIn(dataDir), std::cout);
        return 0;
    }
    // Done before the log is opened, so that the bot's log goes to the throwaway folder and not to
    // the player's.
    if (_cl.autoplay && !_cl.dataDir && !UseThrowawayDataDir()) {
        return 1;
    }
    Log::SetConsoleVerbose(_cl.verbose);
    if (!_cl.replay) {
        // A replay keeps to its own scratch folder.
        OpenLogFile();
    }
    // With the console log off, the failures on these paths are printed straight to stderr.
    if (_cl.autoplay || _cl.replay) {
        Log::SetConsoleEnabled(false);
    }
    if (_cl.replay) {
        return RunReplayFile();
    }
    if (_cl.importReplay) {
        return RunImportReplay();
    }
    if (_cl.exportReplay) {
        return RunExportReplay();
    }
    std::optional<std::string> playerSong;
    // The level is made and stored before the scene is built, because SelectPlayerSong looks it up
    // by name in the built scene's catalogue.
    if (_cl.songFile) {
        playerSong = AddPlayerSong();
    }
    // The autoplay runs on the virtual clock (its screenshots draw off-screen) unless it is
    // watched in the window.
    bool window = !_cl.headless && (!_cl.autoplay || _cl.watch);
    // The window flag is true for a plain launch and for "--autoplay --watch", and false for
    // "--autoplay" alone or with --headless.
    if (!BuildGame(window)) {
        return 1;
    }
    // Without its screens nothing can be played: the window says so until it is closed,
    // everything else ends at once.
    if (!_scene->layout.ok() && (!window || _cl.autoplay)) {
        ReportLayoutProblem();
        return 1;
    }
    std::optional<int> playerSongPosition;
    if (playerSong) {
        playerSongPosition = SelectPlayerSong(*playerSong);
    }
    // Leaves without reaching WriteReplayOut; Parse has already refused --replay-out together with
    // --editor.
    if (_cl.editor) {
        return RunEditor();
    }
    int status = 0;
    if (_cl.autoplay) {
        status = RunAutoplay(playerSongPosition);
    } else if (window) {
        status = RunWindow();
    } else {
        status = RunHeadless();
    }
    // The replay is written even when the run reported a failure. A failed write turns the status
    // into 1, while a good one leaves it as it was.
    return WriteReplayOut() ? status : 1;
}

bool GameApp::WriteReplayOut() const {
    if (!_cl.replayOut) {
        return true;
    }
    // Stays empty until the recorder reports a run, for instance when a headless session ended
    // without one.
    if (!_lastReplay) {
        std::fprintf(stderr, "orbitune: no run was played, so there is no replay for %s\n",
                     _cl.replayOut->c_str());
        return false;
    }
    std::string error;
    if (!WriteFileWhole(*_cl.replayOut, _lastReplay->Encode(), error)) {
        std::fprintf(stderr, "orbitune: the replay could not be written: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Returns 1 when the file cannot be read, decoded or played, or plays to another result than it
// claims, and 0 otherwise.
int GameApp::RunReplayFile() {
    std::string bytes;
    std::string error = ReadFileWhole(*_cl.replay, Replay::MaxBytes, bytes);
    Replay replay;
    // Decoding is skipped after a failed read, so the first reason is the one printed.
    if (error.empty()) {
        error = Replay::Decode(bytes, replay);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "orbitune: %s cannot be played: %s\n", _cl.replay->c_str(),
                     error.c_str());
        return 1;
    }
    const ReplayResult result = ReplayRun(replay, !_cl.headless);
    if (!result.played()) {
        std::fprintf(stderr, "orbitune: %s cannot be played: %s\n", _cl.replay->c_str(),
                     result.error.c_str());
        return 1;
    }
    // Tested before the claim, because a run that was cut short has no full result to compare and
    // would count as a mismatch.
    if (result.summary.outcome == RunOutcome::Stopped) {
        // --frames ran out or the window was closed: the watch ended before the run did.
        return 0;
    }
    // A replay without a claim has nothing to be compared with and counts as played.
    if (replay.claim && !result.matchesClaim()) {
        std::fprintf(stderr, "orbitune: the replay played to another result than it records\n");
        return 1;
    }
    return 0;
}

// Works in two stages: the replay is proved in a separate game, then a second game is built on the
// player's real data to keep it. The shelf is not touched unless the first stage passes.
int GameApp::RunImportReplay() {
    const std::string& file = *_cl.importReplay;
    std::string bytes;
    std::string error = ReadFileWhole(file, Replay::MaxBytes, bytes);
    Replay replay;
    if (error.empty()) {
        error = Replay::Decode(bytes, replay);
    }
    // Besides giving the check something to compare, this lets the messages below read the claimed
    // score without another test.
    if (error.empty() && !replay.claim) {
        error = "it claims no result to check";
    }
    if (error.empty()) {
        // Played first, in a game of its own: only a replay that plays to what it claims
        // is kept.
        CommandLine verify;
        verify.headless = true;
        verify.assetsDir = _cl.assetsDir;
        // The player's data folder is handed on because a replay of the player's own song needs
        // the files in it.
        verify.dataDir = _cl.dataDir;
        verify.settingsFile = _cl.settingsFile;
        // This GameApp is a temporary: it is destroyed at the end of the statement, game and
        // scratch folder included, before BuildGame below makes the next one.
        const ReplayResult result = GameApp(verify).PlayReplay(replay);
        if (!result.played()) {
            error = result.error;
        } else if (!result.matchesClaim()) {
            error = fmt::format("it plays to {} and claims {}",
                                DeterministicSummaryLine(*result.result),
                                DeterministicSummaryLine(*result.claim));
        }
    }
    if (!error.empty()) {
        std::fprintf(stderr, "orbitune: %s cannot be imported: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    if (!BuildGame(false)) {
        return 1;
    }
    ReplayShelf* shelf = _scene->shelf;
    // Read before the new replay is offered, so the message can name the score it had to beat.
    const int kept = shelf->BestScore(replay.levelName);
    if (!shelf->KeepImported(replay)) {
        std::printf(
            "orbitune: the kept best replay of \"%s\" scores %d, this one %d: it is kept "
            "as it was\n",
            replay.levelName.c_str(), kept, replay.claim->score);
        // Being outscored is a normal outcome, so the status is 0.
        return 0;
    }
    // No frames run during an import, so the change is committed by hand and the write awaited.
    // Success is announced after that, not before.
    _services->prefs().CommitFrame();
    if (!_services->prefs().WaitForWrites()) {
        std::fprintf(stderr, "orbitune: the replay could not be saved: %s\n",
                     _services->prefs().unsavedCause().c_str());
        return 1;
    }
    std::printf("orbitune: %s is now the best replay of \"%s\" (score %d)\n", file.c_str(),
                replay.levelName.c_str(), replay.claim->score);
    return 0;
}

// Text made of digits alone is read as a position and does not fall back to names: with 20 songs
// "7" is the eighth song and "20" finds nothing. A number too long for a long is clamped by strtol
// and fails the same range test. Other text must match a name exactly, and the first match wins.
std::optional<int> GameApp::SongNamed(const std::string& song) const {
    const std::vector<NewLevelData>& songs = _scene->catalogue->allLevelData;
    if (!song.empty() && std::all_of(song.begin(), song.end(), ::isdigit)) {
        const long position = std::strtol(song.c_str(), nullptr, 10);
        if (position < static_cast<long>(songs.size())) {
            return static_cast<int>(position);
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < songs.size(); ++i) {
        if (songs[i].Name == song) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// Builds the game because both the catalogue and the kept replays are reached through the scene. A
// song that is not found, a replay that is not kept and a failed write each print their reason and
// return 1.
int GameApp::RunExportReplay() {
    const CommandLine::ReplayExport& asked = *_cl.exportReplay;
    if (!BuildGame(false)) {
        return 1;
    }
    const std::optional<int> position = SongNamed(asked.song);
    if (!position) {
        std::fprintf(stderr, "orbitune: there is no song \"%s\" (the catalogue has %zu)\n",
                     asked.song.c_str(), _scene->catalogue->allLevelData.size());
        return 1;
    }
    const std::string& name =
        _scene->catalogue->allLevelData[static_cast<std::size_t>(*position)].Name;
    // The best replay is looked up by song, but the last one belongs to whichever song was played
    // last, so the next test compares its name with the one asked for.
    std::optional<Replay> replay =
        asked.which == "best" ? _scene->shelf->Best(name) : _scene->shelf->Last();
    if (replay && replay->levelName != name) {
        std::fprintf(stderr, "orbitune: the last run was of \"%s\", not \"%s\"\n",
                     replay->levelName.c_str(), name.c_str());
        return 1;
    }
    if (!replay) {
        std::fprintf(stderr, "orbitune: no %s replay of \"%s\" is kept\n", asked.which.c_str(),
                     name.c_str());
        return 1;
    }
    std::string error;
    if (!WriteFileWhole(asked.file, replay->Encode(), error)) {
        std::fprintf(stderr, "orbitune: the replay could not be written: %s\n", error.c_str());
        return 1;
    }
    std::printf("orbitune: the %s replay of \"%s\" (score %d) is in %s\n", asked.which.c_str(),
                name.c_str(), replay->claim ? replay->claim->score : 0, asked.file.c_str());
    return 0;
}

// The way in for RunImportReplay, which does not go through Run; the settings therefore have to be
// loaded here. It plays without a window, and a settings failure comes back as an error in the
// result.
ReplayResult GameApp::PlayReplay(const Replay& replay) {
    Log::SetConsoleEnabled(false);
    if (!LoadSettings()) {
        ReplayResult refused;
        refused.error = "the game's settings could not be read";
        return refused;
    }
    return ReplayRun(replay, false);
}

// Finds where the replay's level sits in this game's list, or returns nothing with the reason in
// error. The recorded position is tried first and accepted if the replay does not refuse the level
// there.
std::optional<int> GameApp::ReplayedSongPosition(const Replay& replay, std::string& error) const {
    const std::vector<NewLevelData>& songs = _scene->catalogue->allLevelData;
    const auto at = static_cast<std::size_t>(replay.song);
    // A negative position turns into a huge index in the cast and fails the range test.
    if (at < songs.size() && !replay.RefusalFor(GameVersion(), songs[at])) {
        return replay.song;
    }
    // A player's own song may sit elsewhere in another player's list: the same level,
    // made from the same file, has the same content hash. A bundled song has its place.
    const std::size_t bundled = CatalogueFile::Load(_settings.assetsDir()).levels.size();
    // Searches the songs after the bundled ones, and only when the recorded position was there
    // too. With 20 bundled songs, a replay of song 22 may be found at 20, but a replay of song 5
    // is not looked for elsewhere.
    for (std::size_t i = bundled; at >= bundled && i < songs.size(); ++i) {
        if (LevelContentHash(songs[i]) == replay.levelHash && songs[i].Name == replay.levelName) {
            return static_cast<int>(i);
        }
    }
    if (at >= songs.size()) {
        error = fmt::format("the replay is of song {} (\"{}\"), and this game has {} songs",
                            replay.song, replay.levelName, songs.size());
    } else {
        // The index is in range here, so the first test can have failed only through a refusal;
        // that is why there is a reason to read.
        error = *replay.RefusalFor(GameVersion(), songs[at]);
    }
    return std::nullopt;
}

// Plays one replay from start to end in a game made for it and returns what happened; a filled
// error field means it was not played. The steps depend on each other: version, scratch folder,
// settings, game, song position, then the run itself. It overwrites settings and the data folder
// of this GameApp, so the object is not fit for normal play afterwards.
ReplayResult GameApp::ReplayRun(const Replay& replay, bool window) {
    ReplayResult result;
    result.claim = replay.claim;
    // Checked before any folder or game is made. The empty level is a filler, so reading the
    // reason relies on RefusalFor refusing a different version whatever the level.
    if (replay.gameVersion != GameVersion()) {
        result.error = *replay.RefusalFor(GameVersion(), NewLevelData{});
        return result;
    }
    std::string error;
    // Taken now because MakeReplayFolder points the data folder option at the scratch folder. Read
    // later, it would link the scratch folder's songs to the scratch folder itself.
    _playerDataDir = DataPaths::DataDir(_cl.dataDir.value_or(""));
    if (!MakeReplayFolder(error)) {
        result.error = "no data folder for the replay: " + error;
        return result;
    }
    // The player's settings the run was played with, for this run only.
    const std::pair<const char*, nlohmann::json> played[] = {
        {SettingKeys::PlayerAudioOffsetMs, replay.audioOffsetMs},
        {SettingKeys::PlayerSteering, replay.steeringDegreesPerScreenWidth},
        {SettingKeys::PlayerKeyboardSteering, replay.keyboardSteering},
        {SettingKeys::PlayerKeyboardTurnSpeed, replay.keyboardTurnDegreesPerSecond}};
    for (const auto& [key, value] : played) {
        // These values come from a file, so each must pass the settings table before it is
        // applied.
        if (std::string problem = _settings.Check(key, value); !problem.empty()) {
            result.error = "the replay's settings cannot be played: " + problem;
            return result;
        }
        _settings.Set(key, value);
    }
    _settings.Set(SettingKeys::Reachability, "online");
    if (window) {
        // A replay watched shows no ad; no ad reaches the run's frames either way.
        _settings.Set(SettingKeys::AdFillRate, 0.0);
    }
    // A replay that carries the song's clock plays it, with sound in the window: the
    // picture keeps to the recorded clock whatever the sound card's. An older one keeps
    // to the virtual audio device, which follows the recorded frames.
    if (!BuildGame(window, replay.songClock)) {
        result.error = _scene->AssemblyFailure();
        return result;
    }
    const std::optional<int> position = ReplayedSongPosition(replay, error);
    if (!position) {
        result.error = error;
        return result;
    }
    // Works on a copy, so the caller's replay keeps its recorded position. The claim is moved to
    // the local position as well, or else a song that sits elsewhere in this list would fail the
    // comparison.
    Replay here = replay;
    here.song = *position;
    if (here.claim) {
        here.claim->song = *position;
        result.claim = here.claim;
    }
    if (!window) {
        HeadlessBackend backend(*_engine);
        _services->AttachTo(backend);
        if (!AttachScreenshot(backend)) {
            result.error = "no screenshot could be drawn";
            return result;
        }
        DriveAutoplay(backend, here.song, &here, &result);
        return result;
    }
    // Each pass is one window with one game. The loop repeats when the viewer sought backwards and
    // ends in all other cases.
    while (true) {
        {
            SdlBackend windowBackend(*_engine, WindowOptions());
            if (!OpenWindow(windowBackend)) {
                result.error = "no window could be opened";
                return result;
            }
            _watchWindow = &windowBackend;
            _replayRestartAt.reset();
            DriveAutoplay(windowBackend, here.song, &here, &result);
            // OpenWindow gave the engine pointers to the window's device and display, so the
            // engine is shut down while the window still exists; it closes at the end of this
            // block.
            _engine->Shutdown();
            _watchWindow = nullptr;
        }
        if (!_replayRestartAt) {
            return result;
        }
        // Sought back: the run from its start again, in a fresh game, unseen up to there.
        _replayFrom = *_replayRestartAt;
        // The old game goes before its data folder is deleted and a new one made, so the next pass
        // starts from an equally fresh store.
        TearDown();
        if (!MakeReplayFolder(error) || !BuildGame(window, replay.songClock)) {
            result.error = "the replay could not be played again: " + error;
            return result;
        }
    }
}

// Called once per game; a folder left from the pass before is removed first. On success the data
// folder option points at the new one, and on failure error holds the reason.
bool GameApp::MakeReplayFolder(std::string& error) {
    if (!_scratchDataDir.empty()) {
        std::error_code ignored;
        // remove_all deletes a symbolic link itself and does not follow it, so the player's songs
        // behind the link below stay where they are.
        std::filesystem::remove_all(_scratchDataDir, ignored);
    }
    _scratchDataDir = MakeScratchFolder("orbitune-replay-", error);
    if (_scratchDataDir.empty()) {
        return false;
    }
    // The player's own songs play again from their files, which stay where they are.
    const std::filesystem::path playerSongs = std::filesystem::path(_playerDataDir) / "songs";
    std::error_code ec;
    if (std::filesystem::is_directory(playerSongs, ec)) {
        // The target is made absolute because a relative link would be resolved from the scratch
        // folder. A link that cannot be made is not reported here; a replay of an own song then
        // finds no matching level.
        std::filesystem::create_directory_symlink(std::filesystem::absolute(playerSongs, ec),
                                                  std::filesystem::path(_scratchDataDir) / "songs",
                                                  ec);
    }
    _cl.dataDir = _scratchDataDir;
    return true;
}

// Collects the names of the bundled and the player's songs first, so the library knows which are
// in use when it names the new level. Returns the level's name, or nothing when the file could not
// be used.
std::optional<std::string> GameApp::AddPlayerSong() {
    std::vector<std::string> taken;
    for (const NewLevelData& level : CatalogueFile::Load(_settings.assetsDir()).levels) {
        taken.push_back(level.Name);
    }
    PlayerSongLibrary library(DataPaths::DataDir(_cl.dataDir.value_or("")));
    for (const NewLevelData& level : library.LoadAll()) {
        taken.push_back(level.Name);
    }
    // Falls back to normal both when no difficulty was given and when the word is not recognised.
    const LevelDifficulty difficulty =
        ParseLevelDifficulty(_cl.difficulty.value_or("normal")).value_or(LevelDifficulty::Normal);
    std::printf("orbitune: making a level from %s ...\n", _cl.songFile->c_str());
    // Flushed so the message is visible before the work starts, even when the output is a pipe.
    std::fflush(stdout);
    PlayerSongLibrary::AddResult added = library.Add(
        *_cl.songFile, difficulty, taken, {}, _settings.GetInt64(SettingKeys::HttpMaxSongBytes));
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

// Makes the song the current one and marks it as owned in the preferences, so it can be played
// without being bought. Returns its position for RunAutoplay, or nothing when the catalogue does
// not hold the name.
std::optional<int> GameApp::SelectPlayerSong(const std::string& name) {
    const std::vector<NewLevelData>& songs = _scene->catalogue->allLevelData;
    for (size_t i = 0; i < songs.size(); ++i) {
        if (songs[i].Name == name) {
            const int position = static_cast<int>(i);
            _services->prefs().SetInt(PrefKeys::Music, position);
            _services->prefs().SetInt(PrefKeys::SongOwned(name), 1);
            return position;
        }
    }
    std::fprintf(stderr, "orbitune: \"%s\" is not in the song catalogue\n", name.c_str());
    return std::nullopt;
}

// Expects the scene to be built, since the player's choices are read from PlayerSetup. Without it,
// full screen follows the command line and multisampling the run's settings.
SdlBackend::Options GameApp::WindowOptions() const {
    SdlBackend::Options options;
    options.assetsDir = _settings.assetsDir();
    // The player's stored choices (or this run's --fullscreen) from the first frame on.
    const PlayerSettings* player =
        PlayerSetup::Instance ? &PlayerSetup::Instance->settings() : nullptr;
    options.fullscreen = player ? player->On(SettingKeys::PlayerFullscreen) : _cl.fullscreen;
    // Below 0 the player leaves it to the run's setting, and that below 0 to the renderer.
    const double playerSamples = player ? player->Get(SettingKeys::PlayerMultisampling) : -1.0;
    // A player value of 0 is a choice and is used; -1 with a setting of 4 gives 4, and -1 with -1
    // passes -1 on.
    options.msaaSamples = playerSamples >= 0 ? static_cast<int>(playerSamples)
                                             : _settings.GetInt(SettingKeys::Multisampling);
    return options;
}

// Opens the window and makes it the engine's device and display. A failure returns before anything
// in the engine is changed, with a message already printed.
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
    // Forwards the window's events to the engine's own. The handlers look up the engine when an
    // event arrives, so it has to outlive the window's event handling.
    backend.onApplicationFocus.AddListener(
        [this](bool focused) { _engine->onApplicationFocus.Invoke(focused); });
    backend.onApplicationPause.AddListener(
        [this](bool paused) { _engine->onApplicationPause.Invoke(paused); });
    backend.onFileDropped.AddListener(
        [this](const std::string& path) { _engine->onFileDropped.Invoke(path); });
    return true;
}

// Serves both normal play and the editor, which adds a wider window and a panel over it. The
// overlay is declared after the backend and so destroyed before it, while the window and GL
// context it was made from still exist.
int GameApp::RunWindow() {
    SdlBackend::Options options = WindowOptions();
    options.frames = _cl.frames;
    options.screenshot = _cl.screenshot;
    if (_cl.editor) {
        // The game keeps its portrait picture on the left; the panel opens beside it.
        options.width = kEditorWindowWidth;
        options.gameWidth = kEditorGameWidth;
        options.fitOnDisplay = true;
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
        editorUi.SetGameWidth(static_cast<float>(backend.gameWidth()));
        if (_cl.editorControls) {
            editorUi.WriteControlsTo(*_cl.editorControls);
        }
        _engine->Provide<EditorUi>(&editorUi);
        // Set by RunEditor before it calls this method; the overlay then asks the editor whether a
        // quit has to wait.
        if (_editor) {
            overlay->holdQuit = [editor = _editor] { return editor->HoldQuit(); };
        }
        backend.SetOverlay(overlay.get());
    }
    int status = backend.Run();
    _engine->Shutdown();
    // The overlay and the panel are locals, so the backend and the engine give up their pointers
    // before this method returns.
    backend.SetOverlay(nullptr);
    _engine->Provide<EditorUi>(nullptr);
    // The window was kept open to show the problem, so the failure is printed and turned into
    // status 1 after it closes.
    if (!_scene->layout.ok()) {
        ReportLayoutProblem();
        return 1;
    }
    return status;
}

void GameApp::ReportLayoutProblem() const {
    std::string problems;
    for (const std::string& problem : _scene->layout.errors) {
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    std::fprintf(stderr,
                 "orbitune: the game's screens could not be built from %s/ui/layout.json (%s); "
                 "nothing can be played. Please report it (your data folder: %s)\n",
                 _settings.assetsDir().c_str(), problems.c_str(), _scene->playerDataDir.c_str());
}

// Stores the chosen song as the current one before the editor is added; without --song the stored
// choice stands. Parse has ruled out negative numbers, so just the upper end is tested.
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
    _editor = EditorScene::Add(*_engine, *_scene, DataPaths::DataDir(_cl.dataDir.value_or("")));
    return RunWindow();
}

// Runs 600 frames unless told otherwise, which is 10 seconds of game time at 1/60 s a frame. The
// printed milliseconds are real time, usually a different figure.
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
    // The capture happens inside a render event that cannot return a failure, so it is checked
    // here once the frames are done.
    if (_cl.screenshot && !_screenshotWritten) {
        std::fprintf(stderr, "orbitune: the screenshot could not be written\n");
        return 1;
    }
    return 0;
}

int GameApp::RunAutoplay(std::optional<int> playerSongPosition) {
    // Without its level the bot has nothing to play, so it stops here, whereas a window opens with
    // the other songs. The reason has already been printed.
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
        return DriveAutoplay(backend, song);
    }
    // Launched as a player launches the game; the bot's --frames and --screenshot are its
    // own, so the window does not stop by itself.
    SdlBackend window(*_engine, WindowOptions());
    if (!OpenWindow(window)) {
        return 1;
    }
    // DriveAutoplay and ScreenshotWritten tell a watched run by this pointer. It is cleared below
    // before the local window is destroyed.
    _watchWindow = &window;
    const int status = DriveAutoplay(window, song);
    // All the input the window had came from the bot: what it was.
    const SdlBackend::PushedInput& pushed = window.pushedInput();
    std::fprintf(stderr,
                 "orbitune: the bot's input: %ld pointer events, %ld key events, %ld controller "
                 "events\n",
                 pushed.pointer, pushed.keys, pushed.controller);
    _engine->Shutdown();
    _watchWindow = nullptr;
    return status;
}

// The one place where a driver is made, for bot runs and replays, headless or in the window. For a
// replay the caller passes both the replay and a result to fill in; for a bot run both stay null
// and the return value is what counts.
int GameApp::DriveAutoplay(FrameDriver& backend, std::optional<int> song, const Replay* replay,
                           ReplayResult* result) {
    AutoplayOptions options;
    options.song = song;
    options.replay = replay;
    options.runs = _cl.runs;
    options.spend = _cl.spend;
    // During a replay the bot does not steer, whatever the command line says.
    options.steer = !_cl.noSteer && !replay;
    options.hands =
        ParseAutoplayHands(_cl.controls.value_or("touch")).value_or(AutoplayHands::Touch);
    // The player's own song is played, not visited.
    options.visit = _cl.songFile ? std::nullopt : _cl.open;
    options.addSong = _cl.addSong;
    options.frames = _cl.frames;
    options.watched = _watchWindow != nullptr;
    options.replayFromFrame = replay ? _replayFrom : 0;
    // Captures the backend by reference, which holds because the driver ends with this call.
    options.screenshotWritten = [this, &backend] { return ScreenshotWritten(backend); };
    AutoplayDriver driver(*_engine, *_scene, backend, _services->prefs(), _services->adNetwork(),
                          std::move(options));
    const int status = driver.Run();
    // Copied out before the driver goes; ReplayRun reads it to decide whether to play again.
    _replayRestartAt = driver.replayRestartAt();
    if (result) {
        if (driver.lastSummary()) {
            result->summary = *driver.lastSummary();
        } else {
            result->error = "the replay's run did not start";
        }
        // The result is the claim of the replay recorded during this very run, so it can be
        // compared with the original claim like for like.
        if (_scene->recorder->lastReplay()) {
            result->result = _scene->recorder->lastReplay()->claim;
        }
    }
    return status;
}

// Returns true when there is nothing left to wait for: no screenshot was asked for, or it is on
// disk. In a watched run it also takes the picture, on the first call at or after the wanted
// frame, so a skipped count does not lose it. In a headless run the render listener from
// AttachScreenshot does that.
bool GameApp::ScreenshotWritten(const FrameDriver& backend) {
    if (_watchWindow && _cl.screenshot && _cl.frames && backend.framesRun() >= *_cl.frames &&
        !_screenshotWritten) {
        _screenshotWritten = _watchWindow->CaptureFramePng(*_cl.screenshot);
    }
    return !_cl.screenshot || _screenshotWritten;
}

}  // namespace orbitune
