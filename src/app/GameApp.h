#pragma once

#include "app/CommandLine.h"
#include "autoplay/ReplayResult.h"
#include "data/Replay.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/sdl/SdlBackend.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orbitune {

class QuitGuard;

class FrameDriver;
class GameScene;
class LevelEditor;
class HeadlessBackend;
class OffscreenRenderer;
class PlatformServices;
class SdlBackend;

// The launcher: builds the engine, its services and the game scene from the command line,
// and runs the frame loop on the backend the command line chose, or hands the backend to
// the autoplay driver.
class GameApp {
  public:
    // `quit`, when given, is told which engine a signal asks to quit.
    explicit GameApp(CommandLine commandLine, QuitGuard* quit = nullptr);
    ~GameApp();
    int Run();
    // Plays a replay again headless, in a data folder of its own that goes at the end, and
    // gives its result. Once per app, in place of Run.
    ReplayResult PlayReplay(const Replay& replay);

  private:
    // The editor's window: the game's portrait picture and the panel beside it.
    static constexpr int kEditorWindowWidth = 1180;
    static constexpr int kEditorGameWidth = 540;

    bool LoadSettings();
    // The bot without --data-dir plays on a throwaway store, never the player's own.
    bool UseThrowawayDataDir();
    // Every log line into the data folder's orbitune.log; the console keeps the quiet ones.
    void OpenLogFile();
    std::string ResolveAssetsDir() const;
    // In a window the sound card plays the sound unless `sound` is false. False (the
    // reason logged and printed) when the scene is incomplete.
    bool BuildGame(bool window, bool sound = true);
    int RunHeadless();
    int RunWindow();
    // The window as a player's launch opens it (stored full-screen and multisampling
    // choices). False, with the reason printed, when there is none to be had.
    SdlBackend::Options WindowOptions() const;
    bool OpenWindow(SdlBackend& backend);
    // The level editor over the game in a window (--editor).
    int RunEditor();
    // Draws off-screen when a screenshot of a headless frame is asked for.
    bool AttachScreenshot(HeadlessBackend& backend);
    // Makes (or finds) the level of --song-file before the scene is built, so the catalogue
    // lists it; returns its name, or nothing when the file gave no level.
    std::optional<std::string> AddPlayerSong();
    // Makes the player's song the current one, owned; its catalogue position.
    std::optional<int> SelectPlayerSong(const std::string& name);
    // The autoplay on its backend: headless on the virtual clock, or watched in the window.
    int RunAutoplay(std::optional<int> playerSongPosition);
    int DriveAutoplay(FrameDriver& backend, std::optional<int> song, const Replay* replay = nullptr,
                      ReplayResult* result = nullptr);
    // --replay FILE: plays it again in the window or headless and prints its summary.
    int RunReplayFile();
    // The catalogue position of the level a replay was played on: its own, or where the
    // same level (a player's song, by its content hash) is in this game. None, with the
    // reason, when this game has no such level.
    std::optional<int> ReplayedSongPosition(const Replay& replay, std::string& error) const;
    // A replay's own data folder, made anew (the player's own songs linked into it).
    bool MakeReplayFolder(std::string& error);
    // The game taken down, as at the app's end (a watched replay played again from its
    // start).
    void TearDown();
    // Builds the game for a replay and plays it on the backend the command line chose.
    ReplayResult ReplayRun(const Replay& replay, bool window);
    // --import-replay FILE: checked by playing it, then kept as its song's best replay.
    int RunImportReplay();
    // --export-replay SONG best|last FILE.
    int RunExportReplay();
    // The catalogue position of a song named on the command line (its position or name).
    std::optional<int> SongNamed(const std::string& song) const;
    // --replay-out: the last run's replay into its file (replaced whole, or left as it was).
    bool WriteReplayOut() const;
    // Whether the --screenshot asked for is written; a watched run's is the window's
    // picture once frame N has run.
    bool ScreenshotWritten(const FrameDriver& backend);
    void ReportLayoutProblem() const;

    CommandLine _cl;
    QuitGuard* _quit = nullptr;
    Settings _settings;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<PlatformServices> _services;
    std::unique_ptr<GameScene> _scene;
    LevelEditor* _editor = nullptr;  // the editor's session only
    std::unique_ptr<OffscreenRenderer> _offscreen;
    // The window the watched bot plays in (not owned; null headless).
    SdlBackend* _watchWindow = nullptr;
    bool _screenshotWritten = false;
    // The autoplay's temporary data folder, removed when the game ends.
    std::optional<std::filesystem::path> _throwawayDir;
    // A watched replay: the frame its run goes on from, and where a seek back asks it to.
    std::size_t _replayFrom = 0;
    std::optional<std::size_t> _replayRestartAt;
    // The player's data folder, whose own songs a replay plays.
    std::string _playerDataDir;
    // The replay of the last run recorded.
    std::optional<Replay> _lastReplay;
    // A replay's own data folder, removed with the app.
    std::string _scratchDataDir;
};

}  // namespace orbitune
