/*
 * Steers the ball toward the score arc of the next disk and keeps count of how the disks were
 * judged. AfterFrame collects newly released disks, marks those that can collide as armed, and
 * tallies a disk when it stops being so. BeforeFrame relies on those marks from the frame before:
 * it picks the earliest armed disk and drags the pointer by a limited step. Without steering the
 * pointer is left alone, but the tally still runs.
 */
#include "autoplay/AutoplayBot.h"

#include "gameplay/Disk.h"
#include "gameplay/Lane.h"
#include "gameplay/Note.h"
#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/FrameDriver.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "scene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orbitune {
namespace {

// In screen widths: the pointer stays between 0.08 and 0.92, so a drag from the middle has 0.42 of
// the width either way.
constexpr float EdgeMargin = 0.08f;

// The result lies above -180 and up to 180, so the ball turns the short way round. From 350 to 10
// the difference is -340, which becomes 20; from 10 to 350 it is -20.
float SignedShortest(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d <= -180.0f) {
        d += 360.0f;
    }
    return d;
}

}  // namespace

AutoplayBot::AutoplayBot(GameScene& scene, FrameDriver& backend, bool steer)
    : _scene(scene), _backend(backend), _steer(steer) {}

void AutoplayBot::FollowReleases() {
    const Lane* lane = _scene.lane;
    const SongManager* song = SongManager::Instance;
    // An empty ring must stop here, as the size is a divisor below.
    if (!lane || !song || lane->notes.empty()) {
        return;
    }
    const size_t size = lane->notes.size();
    // A negative index is raised to 0 before the cast, which would otherwise turn it into a huge
    // number.
    const auto next = static_cast<size_t>(std::max(0, song->laneIndex)) % size;
    // A new level starts the ring again at 0: the walk to there picks up disks that are
    // all back in the pool, and lets them go at once.
    for (size_t place = _releasePlace % size; place != next; place = (place + 1) % size) {
        // The walk wraps round the ring: with 10 places, a last place of 8 and a next of 1, it
        // visits 8, 9 and 0. A disk already followed is not added twice, or its judgement would
        // count twice.
        const Disk* disk = lane->notes[place];
        const bool followed = std::any_of(_flying.begin(), _flying.end(),
                                          [disk](const Tracked& t) { return t.disk == disk; });
        if (disk && !followed) {
            _flying.push_back({disk, disk->gameObject().GetComponent<Note>(),
                               disk->gameObject().GetComponent<Renderer>(), place});
        }
    }
    _releasePlace = next;
}

// The turn is read from the material as drawn; without a ring or a material it counts as 0.
float AutoplayBot::RingRotation(const Tracked& tracked) {
    auto material = tracked.ring ? tracked.ring->drawnMaterialAt(0) : nullptr;
    return material ? material->GetFloat("_Rotation") : 0.0f;
}

float AutoplayBot::BallAngle() const {
    return _scene.ball ? _scene.ball->transform().localEulerAngles().z : 0.0f;
}

// Colour changers are never aimed at. Of two disks released at the same time in places 7 and 3,
// the one in 3 wins. The result points into _flying, so it holds only until that list changes.
const AutoplayBot::Tracked* AutoplayBot::NextDisk() const {
    const Tracked* next = nullptr;
    float earliest = std::numeric_limits<float>::max();
    for (const Tracked& t : _flying) {
        if (!t.armed || t.disk->IsColorChanger()) {
            continue;
        }
        const float released = t.note->timeInstantiated();
        if (released < earliest || (next && released == earliest && t.slot < next->slot)) {
            earliest = released;
            next = &t;
        }
    }
    return next;
}

// The middle of the score arc, which spans ring angles 0 to angleArea.
float AutoplayBot::TargetBallAngle(const Tracked& tracked) const {
    // With an arc of 90 and a ring turned by 30, the middle is 45 and the sum 45 + 30 - 90 = -15,
    // which is 345 as a positive angle.
    float middle = tracked.note->angleArea() / 2.0f;
    float ringTurn = Note::ConvertValueToPositiveAngle(RingRotation(tracked));
    return Note::ConvertValueToPositiveAngle(middle + ringTurn - 90.0f);
}

void AutoplayBot::DragBy(float degrees) {
    // The limit scales with the frame's length: at 60 frames a second a step is at most 1.8 / 60 =
    // 0.03 of the width. A larger turn is spread over several frames.
    float maxStep = MaxDragWidthsPerSecond * static_cast<float>(_backend.frameSeconds());
    float step = std::clamp(degrees / Player::DegreesPerScreenWidth, -maxStep, maxStep);
    float next = _pointerX + step;
    if (next < EdgeMargin || next > 1.0f - EdgeMargin) {
        // Out of room: lift, and touch down again in the middle on a later frame.
        if (_heldOneFrame) {
            // _pointerX keeps its old value here; the next touch in BeforeFrame sets it back to
            // the middle.
            _backend.PointerUp();
            _touching = false;
        }
        return;
    }
    _pointerX = next;
    _backend.PointerMove({_pointerX, 0.3f});
}

void AutoplayBot::BeforeFrame() {
    if (!_steer) {
        return;
    }
    const Tracked* next = NextDisk();
    if (!next) {
        return;
    }
    // The touch takes a frame of its own without turning the ball; dragging starts on the next
    // one.
    if (!_touching) {
        _pointerX = 0.5f;
        _backend.PointerDown({_pointerX, 0.3f});
        _touching = true;
        _heldOneFrame = false;
        return;
    }
    _heldOneFrame = true;
    DragBy(SignedShortest(BallAngle(), TargetBallAngle(*next)));
}

void AutoplayBot::AfterFrame() {
    FollowReleases();
    for (Tracked& t : _flying) {
        // Armed implies a note, which is why NextDisk reads t.note unchecked.
        bool ready = t.note && t.disk->gameObject().activeInHierarchy() && t.note->isMoving() &&
                     t.note->readyToCollide();
        // Counts only a disk that was armed last frame and whose note has since given up its
        // readiness to collide. One that merely stopped or was switched off while still ready is
        // not tallied.
        bool judged = t.armed && !ready && t.note && !t.note->readyToCollide();
        t.armed = ready;
        if (!judged) {
            continue;
        }
        // Judged this frame, with the ball where it stands now.
        const Note& note = *t.note;
        // The outcome is not read from the game but worked out again with Note::Judge, so this
        // must run before the ball or the ring moves on.
        float ring = Note::RingAngleForBall(BallAngle(), RingRotation(t));
        switch (Note::Judge(ring, note.angleArea(), note.obstacleStart(), note.obstacleEnd(),
                            note.obstacleTwoStart(), note.obstacleTwoEnd())) {
            case NoteOutcome::ColorChange:
                ++_tally.colorChanges;
                break;
            case NoteOutcome::Hit:
                ++_tally.hits;
                break;
            case NoteOutcome::Obstacle:
                ++_tally.obstacles;
                break;
            case NoteOutcome::Miss:
                ++_tally.misses;
                break;
        }
    }
    // A disk leaves the flight once it is back in the pool (not moving, not armed).
    std::erase_if(_flying,
                  [](const Tracked& t) { return !t.armed && !(t.note && t.note->isMoving()); });
}

// Does nothing when the pointer is already up, so it can be called repeatedly. The followed disks
// and the tally stay as they are.
void AutoplayBot::Release() {
    if (_touching) {
        _backend.PointerUp();
        _touching = false;
    }
}

}  // namespace orbitune
