/*
 * Replays the turning of the current song's best run on a second ball. When a run begins, the
 * stored replay's input is converted once into a list of angles, one per recorded frame;
 * LateUpdate then steps through that list and sets the pivot's rotation. An empty list means that
 * no ghost runs, and this alone decides whether the body is shown.
 */
#include "gameplay/GhostBall.h"

#include "content/SongsDataUpdater.h"
#include "data/SettingKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerSetup.h"
#include "gameplay/ReplayShelf.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Transform.h"

#include <algorithm>

namespace orbitune {
namespace {

bool KeyHeld(const ReplayFrame& frame, KeyCode key) {
    const auto& keys = Replay::Keys();
    // A key's place in Replay::Keys() is its bit number: the key at index 2 is tested with bit 2,
    // mask 4. A key that is not in the list counts as not held.
    const auto at = std::find(keys.begin(), keys.end(), static_cast<int>(key));
    return at != keys.end() && ((frame.keys >> (at - keys.begin())) & 1u);
}

}  // namespace

std::vector<float> GhostBall::TurnPath(const Replay& replay) {
    std::vector<float> path;
    path.reserve(replay.frames.size());
    const auto perWidth = static_cast<float>(replay.steeringDegreesPerScreenWidth);
    const auto keySpeed = static_cast<float>(replay.keyboardTurnDegreesPerSecond);
    float turned = 0.0f;
    float previousX = 0.5f;
    float newX = 0.5f;
    bool wasDown = false;
    for (const ReplayFrame& f : replay.frames) {
        // A new touch only sets the drag's starting point, so the jump from the last touch
        // position to this one does not turn the ball on this frame.
        const bool firstTouch = f.pointerDown && !wasDown && f.touches <= 1;
        if (f.touches <= 1 && f.pointerDown) {
            (firstTouch ? previousX : newX) = f.x;
        }
        if (!firstTouch) {
            // The two minus signs cancel, so a drag to the right adds degrees: at 300 degrees per
            // screen width, moving from 0.5 to 0.6 adds 30.
            turned += (previousX - newX) * -perWidth;
            previousX = newX;
        }
        if (replay.keyboardSteering) {
            // Keys held on both sides cancel out. The turn is scaled by the recorded frame time:
            // 90 degrees per second over 0.02 seconds adds 1.8.
            const bool right = KeyHeld(f, KeyCode::RightArrow) || KeyHeld(f, KeyCode::D);
            const bool left = KeyHeld(f, KeyCode::LeftArrow) || KeyHeld(f, KeyCode::A);
            turned += ((right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f)) * keySpeed *
                      static_cast<float>(f.seconds);
        }
        wasDown = f.pointerDown;
        path.push_back(turned);
    }
    return path;
}

void GhostBall::Start() {
    Show(false);
}

void GhostBall::Show(bool shown) {
    if (body && body->activeSelf() != shown) {
        body->SetActive(shown);
    }
}

void GhostBall::BeginRun() {
    // Cleared first, so that every early return below leaves the run without a ghost.
    _path.clear();
    _frame = 0;
    const PlayerSetup* setup = PlayerSetup::Instance;
    const ReplayShelf* shelf = ReplayShelf::Instance;
    SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    if (!setup || !setup->settings().On(SettingKeys::PlayerGhost) || !shelf || !catalogue) {
        return;
    }
    const NewLevelData* level = catalogue->GetCurrentSongData();
    if (!level) {
        return;
    }
    if (std::optional<Replay> best = shelf->Best(level->Name)) {
        _path = TurnPath(*best);
    }
}

void GhostBall::LateUpdate() {
    const GameManager* game = GameManager::instance;
    const bool inRun = game && !game->isgameover();
    // Only the change into a run loads the replay; later frames of that run go on with the same
    // path.
    if (inRun && !_inRun) {
        BeginRun();
    } else if (!inRun) {
        _path.clear();
    }
    _inRun = inRun;
    Show(running());
    if (!running()) {
        return;
    }
    // The path is not empty here, so size() - 1 cannot wrap round. Once the recording is used up,
    // the ghost holds its last angle.
    const float turned = _path[std::min(_frame, _path.size() - 1)];
    ++_frame;
    // Path entries are totals since the run's start, so the angle is set outright and not added to
    // the current one.
    transform().SetLocalEulerAngles({0.0f, 0.0f, startAngle + turned});
}

}  // namespace orbitune
