#pragma once

#include "autoplay/AutoplayBot.h"
#include "autoplay/AutoplayClicker.h"
#include "autoplay/AutoplayHands.h"
#include "autoplay/AutoplayShopper.h"
#include "autoplay/AutoplayWaits.h"
#include "data/Replay.h"
#include "data/RunSummary.h"
#include "platform/Event.h"
#include "platform/FrameDriver.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orbitune {

namespace ads {
class AdNetwork;
}
class Engine;
class FrameDriver;
class GameObject;
class GameScene;
class PlayerPrefs;

// What the bot is asked to do.
struct AutoplayOptions {
    // One run of this song; none: `runs` runs from launch, song after song.
    std::optional<int> song;
    int runs = 1;
    // With runs: before each run the bot spends its diamonds in the shops; with a song, once
    // the run is over (on to the play screen, then a song bought).
    bool spend = false;
    bool steer = true;
    AutoplayHands hands = AutoplayHands::Touch;
    // Instead of playing: the screen to open from the play screen and keep up (see
    // AutoplayVisit), and an MP3 to add through the song shop there.
    std::optional<std::string> visit;
    std::optional<std::string> addSong;
    // Frame N: a run still going there ends as stopped; the screen the bot ended on stays
    // up until then.
    std::optional<int> frames;
    // In the window: each run's frame rate goes to the standard error.
    bool watched = false;
    // Instead of the bot's steering: the frames of this replay, from its run's first frame
    // (not owned). The song is the replay's; the bot only counts.
    const Replay* replay = nullptr;
    // Watched in the window: the replay's frames before this one run unseen (a seek back
    // starts the replay again and goes on from here).
    std::size_t replayFromFrame = 0;
    // Asked once the bot is done: whether the screenshot asked for is written (true when
    // none was asked).
    std::function<bool()> screenshotWritten;
};

// The autoplay: plays the game through its real screens as a player would, over the
// backend's FrameDriver (headless on the virtual clock, or in the window on the real one),
// and prints a summary line per run.
class AutoplayDriver {
  public:
    AutoplayDriver(Engine& engine, GameScene& scene, FrameDriver& backend, PlayerPrefs& prefs,
                   const ads::AdNetwork& network, AutoplayOptions options);
    ~AutoplayDriver();
    AutoplayDriver(const AutoplayDriver&) = delete;
    AutoplayDriver& operator=(const AutoplayDriver&) = delete;

    // The exit status: 0 when it went as asked, 1 (with a message) when not.
    int Run();
    // The last run's summary (none before a run ended).
    const std::optional<RunSummary>& lastSummary() const { return _lastSummary; }
    // A watched replay sought back: the frame to play it again from (none otherwise).
    std::optional<std::size_t> replayRestartAt() const { return _restartAt; }

  private:
    using Clock = std::chrono::steady_clock;

    struct PlayedRun {
        RunOutcome outcome;
        long long frames;
    };

    int PlaySong(int song);
    int PlayRuns();
    int Visit();
    // On to the next run through the screen's own button: the next song after a finish,
    // the same song again after a game over.
    bool LeaveEndedRun(int nextRun);
    // With spend after one song's run: the next screen's button, then the song shop.
    bool BuyAfterRun(RunOutcome outcome);
    // Waits for the play screen, closes a pop-up in the way, shops if asked and presses
    // Play. False (with a message) when the song never became playable.
    bool StartRunFromPlayScreen(int run);
    bool WaitForPlayScreen(int run);
    // The review sheet and the free-reward offer that may come up over the play screen.
    void CloseOffers();
    PlayedRun PlayStartedRun();
    // Steers until the finish or the game-over screen.
    RunOutcome PlayRun();
    // A window that lost the focus pauses the run; a player resumes it on coming back.
    void ResumeAfterFocusLoss(GameObject* resumeButton);
    bool FramesRanOut() const;
    void HoldUntilFrames();
    void PrintSummary(int song, const PlayedRun& run, Clock::time_point start);
    // Sets the replayed run's player state in the store before its run starts.
    void PrepareReplay();
    // Before a frame: the replay's input for it, while its run is recorded.
    void FeedReplayFrame();
    // A watched replay: the watcher's own keys and controller before each frame (pause,
    // seek, leave). False once the watcher leaves (or seeks back).
    bool WatcherControls();
    bool Paused();
    // What a press asks of the watched replay.
    enum class WatchAsk { None, Pause, Back, Ahead, Leave };
    WatchAsk Ask(const FrameDriver::DevicePresses& presses) const;
    void Seek(double seconds);
    void ShowReplayMark(const char* text);
    // After a watched replay's run: its end screen stays until the watcher leaves.
    void HoldAfterWatchedRun();
    bool WatchedReplay() const { return _options.replay && _options.watched; }
    // With the window's frame rate: the median, p99 and longest frame of the run.
    void ReportFrameRate(long long frames, Clock::time_point runStart);
    bool ScreenshotWritten() const;

    Engine& _engine;
    GameScene& _scene;
    FrameDriver& _backend;
    PlayerPrefs& _prefs;
    AutoplayOptions _options;
    AutoplayWaits _waits;
    AutoplayClicker _clicker;
    AutoplayBot _bot;
    std::unique_ptr<AutoplayShopper> _shopper;
    bool _videoUnlocksDone = false;
    ListenerId _focusListener = 0;
    bool _windowFocused = true;
    std::optional<RunSummary> _lastSummary;
    std::size_t _replayFrame = 0;
    // The song's position the replay's last frame heard, in clip frames.
    std::int64_t _heardFrame = 0;
    // Seeking ahead: frames run unseen until this one.
    std::size_t _seekTarget = 0;
    std::optional<std::size_t> _restartAt;
    bool _left = false;
    // The real length of each frame of the watched run so far, in seconds.
    std::vector<double> _frameLengths;
};

}  // namespace orbitune
