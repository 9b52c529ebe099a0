/*
 * Plays the game through simulated touches and keeps its own count of how each note ended. Before
 * a frame it picks the next disk and drags toward the middle of its score arc; after the frame it
 * finds the disks that have just been judged and judges them again from the ball's angle. The
 * pointer's state carries over from frame to frame, so a drag can span many of them. With steering
 * off no touches are made, but the counting still works.
 */
#include "app/AutoplayBot.h"

#include "gameplay/Disk.h"
#include "gameplay/Note.h"
#include "gameplay/Player.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/headless/HeadlessBackend.h"
#include "scene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orbitune {
namespace {

constexpr float EdgeMargin = 0.08f;

// The result lies above -180 and up to 180, so the ball takes the shorter way round: from 350 to
// 10 the raw difference of -340 becomes 20, and from 10 to 350 it becomes -20.
float SignedShortest(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d <= -180.0f) {
        d += 360.0f;
    }
    return d;
}

const Note* NoteOf(const Disk& disk) { return disk.gameObject().GetComponent<Note>(); }

float RingRotation(const Disk& disk) {
    auto* renderer = disk.gameObject().GetComponent<Renderer>();
    auto material = renderer ? renderer->material() : nullptr;
    return material ? material->GetFloat("_Rotation") : 0.0f;
}

}  // namespace

AutoplayBot::AutoplayBot(GameScene& scene, HeadlessBackend& backend, bool steer)
    : _scene(scene), _backend(backend), _steer(steer) {}

float AutoplayBot::BallAngle() const {
    return _scene.ball ? _scene.ball->transform().localEulerAngles().z : 0.0f;
}

// Of the moving disks still to be judged, the one created first wins. Colour changers are passed
// over, as there is no arc to aim for.
const Disk* AutoplayBot::NextDisk() const {
    const Disk* next = nullptr;
    float earliest = std::numeric_limits<float>::max();
    for (const Disk* disk : _scene.pool) {
        if (!disk->gameObject().activeInHierarchy()) {
            continue;
        }
        const Note* note = NoteOf(*disk);
        if (!note || !note->isMoving() || !note->readyToCollide() || disk->IsColorChanger()) {
            continue;
        }
        if (note->timeInstantiated() < earliest) {
            earliest = note->timeInstantiated();
            next = disk;
        }
    }
    return next;
}

// The middle of the score arc, which spans ring angles 0 to angleArea.
float AutoplayBot::TargetBallAngle(const Disk& disk) const {
    // With an arc of 90 and a ring rotation of 30 this is 45 + 30 - 90 = -15, returned as 345. The
    // disk must have a note, which NextDisk makes sure of.
    const Note* note = NoteOf(disk);
    float middle = note->angleArea() / 2.0f;
    return Note::ConvertValueToPositiveAngle(middle + Note::ConvertValueToPositiveAngle(
                                                          RingRotation(disk)) -
                                             90.0f);
}

void AutoplayBot::DragBy(float degrees) {
    // Limits the drag by the frame's length, so the pointer's top speed is the same at any frame
    // rate.
    float maxStep = MaxDragWidthsPerSecond * static_cast<float>(_backend.frameSeconds());
    float step = std::clamp(degrees / Player::DegreesPerScreenWidth, -maxStep, maxStep);
    float next = _pointerX + step;
    if (next < EdgeMargin || next > 1.0f - EdgeMargin) {
        // Out of room: lift, and touch down again in the middle on a later frame.
        if (_heldOneFrame) {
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
    const Disk* next = NextDisk();
    if (!next) {
        return;
    }
    // Touching down takes a frame of its own; dragging starts with the next one, from the middle
    // of the screen.
    if (!_touching) {
        _pointerX = 0.5f;
        _backend.PointerDown({_pointerX, 0.3f});
        _touching = true;
        _heldOneFrame = false;
        return;
    }
    _heldOneFrame = true;
    // The aim is worked out anew each frame, so it follows a turning ring and a change of the next
    // disk.
    DragBy(SignedShortest(BallAngle(), TargetBallAngle(*next)));
}

void AutoplayBot::AfterFrame() {
    for (const Disk* disk : _scene.pool) {
        const Note* note = NoteOf(*disk);
        bool ready = disk->gameObject().activeInHierarchy() && note && note->isMoving() &&
                     note->readyToCollide();
        if (ready) {
            // Remembers that the disk was waiting to be judged, so that the frame in which this
            // ends can be recognised.
            _armed.insert(disk);
            continue;
        }
        // Erasing first means that a disk is counted once at most. One that was merely hidden or
        // stopped while still ready drops out without a verdict.
        if (!_armed.erase(disk) || !note || note->readyToCollide()) {
            continue;
        }
        // Judged this frame, with the ball where it stands now.
        float ring = Note::RingAngleForBall(BallAngle(), RingRotation(*disk));
        switch (Note::Judge(ring, note->angleArea(), note->obstacleStart(), note->obstacleEnd(),
                            note->obstacleTwoStart(), note->obstacleTwoEnd())) {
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
}

void AutoplayBot::Release() {
    if (_touching) {
        _backend.PointerUp();
        _touching = false;
    }
}

}  // namespace orbitune
