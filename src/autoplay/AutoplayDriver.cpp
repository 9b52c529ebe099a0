#include "autoplay/AutoplayDriver.h"

#include "autoplay/AutoplayVisit.h"
#include "content/Loader.h"
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/RunRecorder.h"
#include "gameplay/SongManager.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/FrameDriver.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/UiClick.h"
#include "scene/GameScene.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orbitune {
namespace {

using Clock = std::chrono::steady_clock;

// How long the bot waits on the splash screen for the song, in real time.
constexpr std::chrono::seconds kSplashLimit{30 * 60};
// The free-reward offer's check waits 500 ms of the engine's unscaled clock (30 frames
// headless) after the play screen shows.
constexpr int kOfferFrames = 45;
// The offer's card scales in once an ad over it has closed.
constexpr int kOfferCardFrames = 30;
// The game screen follows the play button at once.
constexpr int kGameScreenFrames = 10;
// Between runs: the end screen's buttons take a moment to come in.
constexpr int kEndScreenFrames = 30;
// Beyond the song's length, in frames of 1/60 s: a run that has not ended by then stalled.
constexpr double kStallFrames = 600;
// How far a watcher's seek goes.
constexpr double kSeekSeconds = 5.0;
constexpr const char* kReplayMark = "ReplayMark";

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The nearest-rank quantile q (0..1) of `values`, which it sorts; 0 when empty.
double Quantile(std::vector<double>& values, double q) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

}  // namespace

AutoplayDriver::AutoplayDriver(Engine& engine, GameScene& scene, FrameDriver& backend,
                               PlayerPrefs& prefs, const ads::AdNetwork& network,
                               AutoplayOptions options)
    : _engine(engine),
      _scene(scene),
      _backend(backend),
      _prefs(prefs),
      _options(std::move(options)),
      _waits(scene, backend),
      _clicker(scene, backend, network, _waits, _options.hands),
      _bot(scene, backend, _options.steer, _options.hands) {
    _focusListener =
        _engine.onApplicationFocus.AddListener([this](bool focused) { _windowFocused = focused; });
}

AutoplayDriver::~AutoplayDriver() {
    _engine.onApplicationFocus.RemoveListener(_focusListener);
}

int AutoplayDriver::Run() {
    if (_options.visit) {
        return Visit();
    }
    if (_options.song) {
        return PlaySong(*_options.song);
    }
    return PlayRuns();
}

int AutoplayDriver::PlaySong(int song) {
    _prefs.SetInt(PrefKeys::Music, song);
    PrepareReplay();
    const auto start = Clock::now();
    if (!StartRunFromPlayScreen(1)) {
        return 1;
    }
    const PlayedRun run = PlayStartedRun();
    PrintSummary(song, run, start);
    if (WatchedReplay() && !_left && !_restartAt) {
        HoldAfterWatchedRun();
    }
    if (_options.spend && !BuyAfterRun(run.outcome)) {
        return 1;
    }
    HoldUntilFrames();
    if (!ScreenshotWritten()) {
        return 1;
    }
    return run.outcome == RunOutcome::Stalled ? 1 : 0;
}

bool AutoplayDriver::BuyAfterRun(RunOutcome outcome) {
    if (outcome != RunOutcome::Finished && outcome != RunOutcome::GameOver) {
        return true;
    }
    AutoplayShopper shopper(_scene, _prefs, _clicker, _backend);
    if (!LeaveEndedRun(2) || !WaitForPlayScreen(2)) {
        return false;
    }
    // A bought song is loaded at once and leads back to the play screen.
    if (!shopper.BuySong()) {
        std::fprintf(stderr, "orbitune: no song could be bought after the run\n");
        return false;
    }
    return WaitForPlayScreen(2);
}

int AutoplayDriver::PlayRuns() {
    if (_options.spend) {
        _shopper = std::make_unique<AutoplayShopper>(_scene, _prefs, _clicker, _backend);
    }
    for (int run = 1; run <= _options.runs; ++run) {
        const auto start = Clock::now();
        if (!StartRunFromPlayScreen(run)) {
            return 1;
        }
        const int song = _prefs.GetInt(PrefKeys::Music);
        const PlayedRun played = PlayStartedRun();
        PrintSummary(song, played, start);
        if (played.outcome == RunOutcome::Stopped) {
            break;
        }
        if (played.outcome == RunOutcome::Stalled) {
            return 1;
        }
        if (run == _options.runs) {
            break;
        }
        if (!LeaveEndedRun(run + 1)) {
            return 1;
        }
    }
    return ScreenshotWritten() ? 0 : 1;
}

bool AutoplayDriver::LeaveEndedRun(int nextRun) {
    _waits.ForFrames([] { return false; }, kEndScreenFrames);
    const char* next = _scene.view->IsShown(Screen::GameFinishScreen)
                           ? "GameFinishScreen/Content/Next_Button"
                           : "GameOverScreen/Content/NoThanks_Button";
    if (_clicker.Click(next)) {
        return true;
    }
    std::fprintf(stderr, "orbitune: run %d could not start: %s was not clickable\n", nextRun, next);
    return false;
}

int AutoplayDriver::Visit() {
    if (!WaitForPlayScreen(1)) {
        return 1;
    }
    const AutoplayVisit visit(_engine, _scene, _backend, _clicker, _waits, *_options.visit);
    if (!visit.Open()) {
        std::fprintf(stderr, "orbitune: the %s could not be opened\n", _options.visit->c_str());
        return 1;
    }
    const bool songAdded = !_options.addSong || visit.AddSong(*_options.addSong);
    visit.HoldUntil(_options.frames);
    if (!ScreenshotWritten()) {
        return 1;
    }
    return songAdded ? 0 : 1;
}

bool AutoplayDriver::StartRunFromPlayScreen(int run) {
    if (!WaitForPlayScreen(run)) {
        return false;
    }
    if (_shopper) {
        // Before the first run, a song and a skin by video; then with diamonds. A song
        // bought or unlocked is loaded at once and leads back to the play screen.
        if (!_videoUnlocksDone) {
            _videoUnlocksDone = true;
            if (_shopper->UnlockSongByVideo() && !WaitForPlayScreen(run)) {
                return false;
            }
            _shopper->UnlockBallByVideo();
        }
        if (_shopper->BuySong() && !WaitForPlayScreen(run)) {
            return false;
        }
        _shopper->BuyBall();
    }
    _bot.Release();
    return _clicker.Click("PlayScreen/Content/Play_Button") &&
           _waits.ForFrames([&] { return _scene.view->IsShown(Screen::GamePlayScreen); },
                            kGameScreenFrames);
}

bool AutoplayDriver::WaitForPlayScreen(int run) {
    LogCapture log;
    bool failed = false;
    // A download ends on its own (the HTTP client bounds stalled and crawling servers);
    // the limit only guards against a hang. Frames run at full speed except while the song
    // downloads or decodes: the level's preparation (one record a frame) is the game's own
    // work.
    const bool ready = _waits.InRealTime(
        [&] {
            failed = log.ContainsPrefix("Error in Song loading ");
            return failed || _scene.view->IsShown(Screen::PlayScreen);
        },
        kSplashLimit, [&] { return _waits.LoadingSong(); });
    if (!ready || failed) {
        std::fprintf(stderr, "orbitune: run %d could not start: the song did not load (%s)\n", run,
                     failed ? "download failed" : "timed out on the splash screen");
        return false;
    }
    CloseOffers();
    return true;
}

void AutoplayDriver::CloseOffers() {
    _backend.RunFrames(kOfferFrames);
    // At the fifth finished song the store's review sheet asks for a rating: not now. It
    // lies over the offer, so it goes first.
    GameObject* sheet = UiClick::Find(_engine.scene(), "ReviewSheet/Sheet");
    if (sheet && sheet->activeInHierarchy()) {
        UiClick::ClickButton(_backend, _engine.scene(), "ReviewSheet/Sheet/Card/NotNow_Button");
    }
    GameObject* offer = _scene.layout.Find("FreeRewardPopUp/Content/Offer");
    if (offer && offer->activeInHierarchy()) {
        // Until its card has scaled in: the game's time stands still under an ad, so the
        // card's scale-in waits for an ad shown over it to close.
        _clicker.WaitOutAd();
        _clicker.DismissHouseAd();
        _backend.RunFrames(kOfferCardFrames);
        _clicker.Click("FreeRewardPopUp/Content/Offer/Card/Close_Button");
    }
}

AutoplayDriver::PlayedRun AutoplayDriver::PlayStartedRun() {
    _bot.ResetTally();
    const int64_t firstFrame = _backend.framesRun();
    const auto runStart = Clock::now();
    _frameLengths.clear();
    const RunOutcome outcome = PlayRun();
    _bot.Release();
    if (_options.replay) {
        _backend.FixFrameSeconds(std::nullopt);
        RunRecorder::FollowSongClock(nullptr, _heardFrame);
    }
    const long long frames = _backend.framesRun() - firstFrame;
    ReportFrameRate(frames, runStart);
    return {outcome, frames};
}

RunOutcome AutoplayDriver::PlayRun() {
    const ViewController& view = *_scene.view;
    const double clipSeconds = _scene.song->clip() ? _scene.song->clip()->length() : 0.0;
    // Counted in frames of 1/60 s; a window's frames count by their real length.
    const double limit = std::floor(clipSeconds * 60 + kStallFrames);
    GameObject* resume = _scene.layout.Find("PausePopUp/Content/PausedGroup/Resume_Button");
    for (double frames = 0.0; frames < limit; frames += _backend.frameSeconds() * 60.0) {
        if (FramesRanOut()) {
            return RunOutcome::Stopped;
        }
        if (!_options.frames) {
            _clicker.WaitOutAd();
            _clicker.DismissHouseAd();
        }
        if (!_options.replay) {
            ResumeAfterFocusLoss(resume);
        }
        if (WatchedReplay() && !WatcherControls()) {
            return RunOutcome::Stopped;
        }
        _bot.BeforeFrame();
        FeedReplayFrame();
        if (!_backend.RunFrame()) {
            return RunOutcome::Stopped;
        }
        // A window's frame length is the real time since the frame before.
        if (_options.watched && frames > 0.0) {
            _frameLengths.push_back(_backend.frameSeconds());
        }
        _bot.AfterFrame();
        if (view.IsShown(Screen::GameFinishScreen)) {
            return RunOutcome::Finished;
        }
        if (view.IsShown(Screen::GameOverScreen)) {
            return RunOutcome::GameOver;
        }
    }
    return RunOutcome::Stalled;
}

void AutoplayDriver::ResumeAfterFocusLoss(GameObject* resumeButton) {
    if (resumeButton && resumeButton->activeInHierarchy() && _windowFocused) {
        _bot.Release();
        _clicker.Click("PausePopUp/Content/PausedGroup/Resume_Button");
    }
}

bool AutoplayDriver::FramesRanOut() const {
    return _options.frames && _backend.framesRun() >= *_options.frames;
}

void AutoplayDriver::HoldUntilFrames() {
    while (_options.frames && !FramesRanOut() && _backend.RunFrame()) {
    }
}

void AutoplayDriver::PrepareReplay() {
    if (!_options.replay) {
        return;
    }
    const Replay& r = *_options.replay;
    _prefs.SetInt(SongsDataUpdater::OwnedKey(r.song), 1);
    _prefs.SetInt(PrefKeys::BallOwned(r.ball), 1);
    _prefs.SetInt(PrefKeys::CurrentBall, r.ball);
    _prefs.SetInt(PrefKeys::Diamond, r.diamondsAtStart);
    _prefs.SetInt(PrefKeys::Reward, r.rewardAtStart);
    if (_scene.game) {
        _scene.game->ChangeBall();
    }
    if (_scene.recorder) {
        _scene.recorder->UseSeedForNextRun(r.colorSeed);
    }
    _replayFrame = 0;
    _heardFrame = 0;
    if (_options.watched) {
        ShowReplayMark("REPLAY");
        // From the start again after a seek back: unseen up to where the watcher was.
        _seekTarget = _options.replayFromFrame;
        _backend.SetUnseen(_seekTarget > 0);
    }
}

void AutoplayDriver::ShowReplayMark(const char* text) {
    if (GameObject* mark = _scene.layout.Find(kReplayMark)) {
        mark->SetActive(true);
        if (Text* label = mark->GetComponent<Text>()) {
            label->text = text;
        }
    }
}

AutoplayDriver::WatchAsk AutoplayDriver::Ask(const FrameDriver::DevicePresses& presses) const {
    WatchAsk ask = WatchAsk::None;
    for (KeyCode key : presses.keys) {
        ask = key == KeyCode::Escape                       ? WatchAsk::Leave
              : key == KeyCode::P || key == KeyCode::Space ? WatchAsk::Pause
              : key == KeyCode::LeftArrow                  ? WatchAsk::Back
              : key == KeyCode::RightArrow                 ? WatchAsk::Ahead
                                                           : ask;
    }
    for (PadButton button : presses.padButtons) {
        ask = button == PadButton::B                                 ? WatchAsk::Leave
              : button == PadButton::Start || button == PadButton::A ? WatchAsk::Pause
              : button == PadButton::LeftShoulder                    ? WatchAsk::Back
              : button == PadButton::RightShoulder                   ? WatchAsk::Ahead
                                                                     : ask;
    }
    return ask;
}

bool AutoplayDriver::WatcherControls() {
    if (_seekTarget > _replayFrame) {
        return true;  // still seeking: keys wait for the picture
    }
    switch (Ask(_backend.TakeDevicePresses())) {
        case WatchAsk::Leave:
            _left = true;
            return false;
        case WatchAsk::Pause:
            return Paused();
        case WatchAsk::Back:
            Seek(-kSeekSeconds);
            return !_restartAt;
        case WatchAsk::Ahead:
            Seek(kSeekSeconds);
            return true;
        case WatchAsk::None:
            return true;
    }
    return true;
}

// The game stands still, drawn as it is, until the watcher goes on.
bool AutoplayDriver::Paused() {
    AudioSource* song = _scene.song;
    if (song) {
        song->Pause();
    }
    ShowReplayMark("REPLAY  PAUSED");
    WatchAsk ask = WatchAsk::None;
    while (ask == WatchAsk::None) {
        if (!_backend.HoldFrame()) {
            _left = true;
            return false;
        }
        ask = Ask(_backend.TakeDevicePresses());
    }
    ShowReplayMark("REPLAY");
    if (song) {
        song->UnPause();
    }
    if (ask == WatchAsk::Leave) {
        _left = true;
        return false;
    }
    if (ask == WatchAsk::Back || ask == WatchAsk::Ahead) {
        Seek(ask == WatchAsk::Back ? -kSeekSeconds : kSeekSeconds);
    }
    return !_restartAt;
}

void AutoplayDriver::Seek(double seconds) {
    const std::vector<ReplayFrame>& frames = _options.replay->frames;
    double moved = 0.0;
    std::size_t target = _replayFrame;
    if (seconds > 0) {
        while (target < frames.size() && moved < seconds) {
            moved += frames[target++].seconds;
        }
        _seekTarget = target;
        _backend.SetUnseen(true);
        return;
    }
    while (target > 0 && moved < -seconds) {
        moved += frames[--target].seconds;
    }
    // Back: the run is played again from its start, unseen up to there.
    _restartAt = target;
}

void AutoplayDriver::HoldAfterWatchedRun() {
    while (true) {
        const WatchAsk ask = Ask(_backend.TakeDevicePresses());
        if (ask == WatchAsk::Leave) {
            return;
        }
        if (ask == WatchAsk::Back) {
            Seek(-kSeekSeconds);
            return;
        }
        _clicker.WaitOutAd();
        _clicker.DismissHouseAd();
        // The end screen's buttons are the replay's game's, not the watcher's.
        _backend.ReplaceInput([](Input& input) { input.SetPointer(false, {0.5f, 0.5f}, 0); });
        if (!_backend.RunFrame()) {
            return;
        }
    }
}

void AutoplayDriver::FeedReplayFrame() {
    if (!_options.replay || !_scene.recorder || !_scene.recorder->recording()) {
        return;
    }
    const std::vector<ReplayFrame>& frames = _options.replay->frames;
    if (_replayFrame < frames.size()) {
        const ReplayFrame& frame = frames[_replayFrame++];
        _backend.FixFrameSeconds(frame.seconds);
        _backend.ReplaceInput([&frame](Input& input) { RunRecorder::Apply(frame, input); });
        if (_options.replay->songClock) {
            RunRecorder::FollowSongClock(&frame, _heardFrame);
        }
        if (_seekTarget > 0 && _replayFrame >= _seekTarget) {
            // The sought frame is drawn again, and the sound goes on from there.
            _seekTarget = 0;
            _backend.SetUnseen(false);
            if (AudioSource* song = _scene.song) {
                song->SyncDeviceToHeard();
            }
        }
    }
}

void AutoplayDriver::PrintSummary(int song, const PlayedRun& run, Clock::time_point start) {
    const AutoplayBot::Tally& tally = _bot.tally();
    RunSummary summary;
    summary.song = song;
    summary.outcome = run.outcome;
    summary.score = _scene.game->score;
    summary.hits = tally.hits;
    summary.misses = tally.misses;
    summary.obstacles = tally.obstacles;
    summary.health = _scene.game->GetHealth();
    summary.diamonds = ReadPref(_prefs, PrefKeys::Diamond);
    summary.frames = run.frames;
    summary.wallMs = MillisecondsSince(start);
    _lastSummary = summary;
    std::printf("%s\n", SummaryLine(summary).c_str());
    std::fflush(stdout);
}

void AutoplayDriver::ReportFrameRate(long long frames, Clock::time_point runStart) {
    if (!_options.watched) {
        return;
    }
    const double seconds = static_cast<double>(MillisecondsSince(runStart)) / 1000.0;
    std::fprintf(stderr, "orbitune: the run drew %lld frames in %.1f s (%.1f fps)\n", frames,
                 seconds, seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0);
    const double median = Quantile(_frameLengths, 0.5) * 1000.0;
    const double p99 = Quantile(_frameLengths, 0.99) * 1000.0;
    const double longest = Quantile(_frameLengths, 1.0) * 1000.0;
    std::fprintf(stderr,
                 "orbitune: frame times: median %.1f ms, p99 %.1f ms, max %.1f ms (%zu frames)\n",
                 median, p99, longest, _frameLengths.size());
}

bool AutoplayDriver::ScreenshotWritten() const {
    if (!_options.screenshotWritten || _options.screenshotWritten()) {
        return true;
    }
    std::fprintf(stderr, "orbitune: the screenshot could not be written\n");
    return false;
}

}  // namespace orbitune
