#pragma once

#include "app/CommandLine.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/sdl/SdlBackend.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orbitune {

class AutoplayBot;
class AutoplayShopper;
class Button;
class FrameDriver;
class GameScene;
class HeadlessBackend;
class OffscreenRenderer;
class PlatformServices;
class SdlBackend;

// Builds the engine, its services and the game scene from the command line, and runs
// the frame loop on the backend the command line chose.
class GameApp {
  public:
    explicit GameApp(CommandLine commandLine);
    ~GameApp();
    int Run();

  private:
    // How long the autoplay waits on the splash screen for the song, in real time.
    static constexpr std::chrono::seconds kSplashLimit{30 * 60};
    // The editor's window: the game's portrait picture and the panel beside it.
    static constexpr int kEditorWindowWidth = 1180;
    static constexpr int kEditorGameWidth = 540;

    bool LoadSettings();
    std::string ResolveAssetsDir() const;
    // False (the reason logged and printed) when the scene is incomplete.
    bool BuildGame(bool window);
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
    int RunAutoplayOn(FrameDriver& backend, std::optional<int> playerSongPosition);
    int RunAutoplaySong(FrameDriver& backend, int song);
    int RunAutoplayRuns(FrameDriver& backend, int runs);
    // From the play screen into a shop, held there until --frames N.
    int RunAutoplayShop(FrameDriver& backend, const std::string& shop);
    // From the play screen into the settings or the calibration (started for "...-taps").
    bool OpenSettings(FrameDriver& backend, const std::string& what);
    // Taps Space 40 ms after each beat of a running calibration, give or take 12.
    void TapAlongCalibration(FrameDriver& backend);
    bool AddSongThroughShop(FrameDriver& backend);
    // Autoplay through the real screens: waits for the play screen, closes a pop-up in the
    // way and presses Play. False (with a message) when the song never became playable.
    bool StartRunFromPlayScreen(FrameDriver& backend, AutoplayBot& bot, int run);
    bool WaitForPlayScreen(FrameDriver& backend, int run);
    // Steers until the finish or the game-over screen; returns "finished" or "gameover"
    // ("stopped" when --frames ran out first or the window was closed).
    std::string PlayRun(FrameDriver& backend, AutoplayBot& bot);
    bool Click(FrameDriver& backend, const std::string& path);
    bool ClickButton(FrameDriver& backend, Button& button, const std::string& name = {});
    // Under a full-screen ad: headless it closes by itself, in a window the bot presses
    // its close button once a player could (a rewarded one once it has paid).
    void WaitOutAd(FrameDriver& backend);
    // Skips and closes a house interstitial through its buttons.
    void DismissHouseAd(FrameDriver& backend);
    // Runs frames until `condition` holds, within `limit` of real time; sleeps a moment
    // after each frame, or only while `waitingOnThreads` (when given) holds.
    bool WaitInRealTime(FrameDriver& backend, const std::function<bool()>& condition,
                        std::chrono::seconds limit,
                        const std::function<bool()>& waitingOnThreads = {});
    bool WaitFor(FrameDriver& backend, const std::function<bool()>& condition, int maxFrames);
    // A watched run's frame rate, on the standard error (the summary stays as headless).
    void ReportFrameRate(long long frames, std::chrono::steady_clock::time_point runStart) const;
    // --screenshot of a watched run: the window's picture once frame N has run.
    bool WriteWindowScreenshot(FrameDriver& backend);
    std::string Summary(int song, const std::string& result, const AutoplayBot& bot,
                        long long frames, long long wallMs) const;

    CommandLine _cl;
    Settings _settings;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<PlatformServices> _services;
    std::unique_ptr<GameScene> _scene;
    std::unique_ptr<OffscreenRenderer> _offscreen;
    std::unique_ptr<AutoplayShopper> _shopper;
    // The window the watched bot plays in (not owned; null headless).
    SdlBackend* _watchWindow = nullptr;
    bool _windowFocused = true;
    bool _screenshotWritten = false;
};

}  // namespace orbitune
