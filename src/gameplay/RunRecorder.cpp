/*
 * Turns live play into a replay and feeds replay frames back to the input and the song's source.
 * Three hooks share the work of a frame: its start samples where the song is heard, Update stores
 * the input with that sample, and its end compares the run's phase with whether a recording is
 * open, then opens or closes one. A recording therefore begins with the frame after the one that
 * started the run, and still takes in the frame that ended it. Capture and Apply mirror each other
 * and must change together.
 */
#include "gameplay/RunRecorder.h"

#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerSetup.h"
#include "gameplay/SongManager.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SingleInstance.h"
#include "platform/io/PlayerPrefs.h"
#include "themes/ColorSelector.h"

#include <chrono>
#include <random>

namespace orbitune {

ReplayFrame RunRecorder::Capture(const Input& input, double frameSeconds) {
    ReplayFrame f;
    f.seconds = frameSeconds;
    f.pointerDown = input.GetMouseButton(0);
    f.touches = input.touchCount();
    f.x = input.mousePositionViewport().x;
    f.y = input.mousePositionViewport().y;
    const auto& buttons = Replay::PadButtons();
    // Bit n stands for entry n of the list, so entries 0 and 3 held give 1 | 8 = 9. Reordering the
    // list would make Apply press other buttons for replays already recorded, and the cast drops
    // the bits of entries past the 16th.
    for (std::size_t bit = 0; bit < buttons.size(); ++bit) {
        if (input.GetPadButton(static_cast<PadButton>(buttons[bit]))) {
            f.padButtons = static_cast<std::uint16_t>(f.padButtons | (1u << bit));
        }
    }
    f.stickX = input.padAxis(PadAxis::LeftX);
    const auto& keys = Replay::Keys();
    for (std::size_t bit = 0; bit < keys.size(); ++bit) {
        if (input.GetKey(static_cast<KeyCode>(keys[bit]))) {
            f.keys = static_cast<std::uint16_t>(f.keys | (1u << bit));
        }
    }
    return f;
}

void RunRecorder::Apply(const ReplayFrame& frame, Input& input) {
    input.SetPointer(frame.pointerDown, {frame.x, frame.y}, frame.touches);
    const auto& buttons = Replay::PadButtons();
    for (std::size_t bit = 0; bit < buttons.size(); ++bit) {
        // Written for held and released buttons alike, so one pressed by the previous frame is let
        // go when its bit is clear.
        input.SetPadButton(static_cast<PadButton>(buttons[bit]), (frame.padButtons >> bit) & 1u);
    }
    input.SetPadAxis(PadAxis::LeftX, frame.stickX);
    const auto& keys = Replay::Keys();
    for (std::size_t bit = 0; bit < keys.size(); ++bit) {
        input.SetKey(static_cast<KeyCode>(keys[bit]), (frame.keys >> bit) & 1u);
    }
}

namespace {

AudioSource* SongSource() {
    return SongManager::Instance ? SongManager::Instance->audioSource : nullptr;
}

}  // namespace

void RunRecorder::FollowSongClock(const ReplayFrame* frame, std::int64_t& heardFrame) {
    AudioSource* source = SongSource();
    if (!source) {
        return;
    }
    if (!frame) {
        source->FollowHeard(std::nullopt);
        return;
    }
    // The caller keeps the running position between calls and must start it at 0, as Begin does:
    // advances of 480 and then 800 put the song at 480 and 1280.
    heardFrame += frame->songAdvance;
    source->FollowHeard(AudioSource::Heard{heardFrame, frame->songPlaying});
}

void RunRecorder::Judged(NoteOutcome outcome) {
    // The recording closes at the frame's end, so judgements made in the frame that ends a run
    // still count.
    if (!_current) {
        return;
    }
    _tally.hits += outcome == NoteOutcome::Hit ? 1 : 0;
    _tally.misses += outcome == NoteOutcome::Miss ? 1 : 0;
    _tally.obstacles += outcome == NoteOutcome::Obstacle ? 1 : 0;
}

void RunRecorder::Awake() {
    if (!ClaimSingleInstance(Instance, this)) {
        return;
    }
    _frameStart = engine().onFrameStart.AddListener([this] { OnFrameStart(); });
    _frameEnd = engine().onFrameEnd.AddListener([this] { OnFrameEnd(); });
}

void RunRecorder::OnDestroy() {
    // An instance that failed its claim in Awake added no listeners, so it has none to remove.
    if (Instance == this) {
        engine().onFrameStart.RemoveListener(_frameStart);
        engine().onFrameEnd.RemoveListener(_frameEnd);
    }
    ReleaseSingleInstance(Instance, this);
}

// Before any update of the frame can seek, start or stop the song.
void RunRecorder::OnFrameStart() {
    const AudioSource* source = SongSource();
    _heardAtStart = source ? source->heard() : AudioSource::Heard{};
}

void RunRecorder::Update() {
    // At the frame limit the recording stays open without growing; the tally goes on and End still
    // closes it.
    if (_inRun && _current && _current->frames.size() < Replay::MaxFrames) {
        ReplayFrame frame = Capture(input(), time().unscaledDeltaTimeAsDouble());
        frame.songAdvance = _heardAtStart.frame - _heardBefore;
        frame.songPlaying = _heardAtStart.playing;
        // Moves only with a stored frame, so the advances add up to the position heard at the last
        // one.
        _heardBefore = _heardAtStart.frame;
        _current->frames.push_back(frame);
    }
}

void RunRecorder::OnFrameEnd() {
    const GameManager* game = GameManager::instance;
    const bool running = game && game->phase() == RunPhase::Running;
    // The phase is looked at once per frame: a run left and started again between two looks stays
    // one recording.
    if (running && !_current) {
        Begin();
    } else if (!running && _current) {
        End();
    }
    _inRun = running;
}

// A source that is absent leaves its part of the replay at the defaults.
void RunRecorder::Begin() {
    Replay r;
    r.gameVersion = GameVersion();
    if (SongsDataUpdater* catalogue = SongsDataUpdater::Instance) {
        r.song = catalogue->CurrentSongIndex();
        if (const NewLevelData* level = catalogue->GetCurrentSongData()) {
            r.levelName = level->Name;
            r.levelHash = LevelContentHash(*level);
        }
    }
    if (const PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        r.ball = ReadPref(*prefs, PrefKeys::CurrentBall);
        r.diamondsAtStart = ReadPref(*prefs, PrefKeys::Diamond);
        r.rewardAtStart = ReadPref(*prefs, PrefKeys::Reward);
    }
    if (const PlayerSetup* setup = PlayerSetup::Instance) {
        const PlayerSettings& s = setup->settings();
        r.audioOffsetMs = s.Get(SettingKeys::PlayerAudioOffsetMs);
        r.steeringDegreesPerScreenWidth = s.Get(SettingKeys::PlayerSteering);
        r.keyboardSteering = s.On(SettingKeys::PlayerKeyboardSteering);
        r.keyboardTurnDegreesPerSecond = s.Get(SettingKeys::PlayerKeyboardTurnSpeed);
    }
    r.colorSeed = _nextSeed.value_or(std::random_device{}());
    // A requested seed serves one run; the next one draws its own.
    _nextSeed.reset();
    if (ColorSelector* selector = ColorSelector::Instance) {
        selector->SeedRandom(r.colorSeed);
    }
    r.playedAt = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    _current = std::move(r);
    _tally = {};
    // Makes the first stored advance the whole position heard at that frame.
    _heardBefore = 0;
}

void RunRecorder::End() {
    const GameManager* game = GameManager::instance;
    RunSummary claim = _tally;
    claim.song = _current->song;
    const RunPhase phase = game ? game->phase() : RunPhase::Idle;
    // Any phase other than these two, or no game at all, counts as a run that was left.
    claim.outcome = phase == RunPhase::Finished       ? RunOutcome::Finished
                    : phase == RunPhase::CountingDown ? RunOutcome::GameOver
                                                      : RunOutcome::Stopped;
    claim.score = game ? game->score : 0;
    claim.health = game ? game->GetHealth() : 0;
    claim.frames = static_cast<long long>(_current->frames.size());
    if (const PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        claim.diamonds = ReadPref(*prefs, PrefKeys::Diamond);
    }
    _current->claim = claim;
    _last = std::move(_current);
    // Moving from an optional leaves it engaged, so without the reset recording() would stay true
    // and no new run could begin.
    _current.reset();
    // Comes last, so listeners already find the replay in lastReplay() and the recorder ready for
    // another run.
    onRecorded.Invoke(*_last);
}

}  // namespace orbitune
