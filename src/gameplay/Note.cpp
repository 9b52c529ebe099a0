/*
 * Carries a pooled disk through a repeating cycle of approach, judgement, departure and return.
 * BeginFlight stores the start time and end points, and LateUpdate then runs one leg per frame.
 * Two flags steer it: _isMoving says whether there is a flight at all, and _readyToCollide selects
 * the inbound leg while true and the outbound leg once PerformCollision has cleared it.
 * ClearFlightState puts the flags back so that the same disk can fly again.
 */
#include "gameplay/Note.h"

#include "gameplay/Disk.h"
#include "gameplay/DiskCollisionControl.h"
#include "gameplay/GameManager.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerCollider.h"
#include "gameplay/RunRecorder.h"
#include "gameplay/SongManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/Time.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace orbitune {

namespace {
constexpr float FullTurn = 360.0f;
// The ring angle the ball meets is its angle less the ring's turn, a quarter turn on.
constexpr float BallToRingOffset = 90.0f;
constexpr int CutOutStep = 5;
}  // namespace

// One correction is enough for values from -360 up to, but not including, 720: -90 becomes 270 and
// 430 becomes 70, but 725 would only come down to 365.
float Note::ConvertValueToPositiveAngle(float value) {
    if (value >= FullTurn) {
        return value - FullTurn;
    }
    if (value < 0.0f) {
        return value + FullTurn;
    }
    return value;
}

void Note::Awake() {
    _diskCollisionControl = gameObject().GetComponent<DiskCollisionControl>();
    _disk = gameObject().GetComponent<Disk>();
    Renderer* renderer = gameObject().GetComponent<Renderer>();
    _material = renderer ? renderer->material() : nullptr;
    Scene& scene = gameObject().scene();
    if (Player* player = scene.FindObjectOfType<Player>()) {
        ballTransform = &player->transform();
    }
    _playerCollider = scene.FindObjectOfType<PlayerCollider>();
    ballCollider = _playerCollider ? &_playerCollider->transform() : nullptr;
}

// A disk first activated by its release has already begun that flight; restarting it
// here would make the disk arrive a frame late.
void Note::Start() {
    if (!_isMoving) {
        BeginFlight();
    }
}

void Note::RemapReferences(const CloneMap& map) {
    ballTransform = map.RemapTransform(ballTransform);
    ballCollider = map.RemapTransform(ballCollider);
    _playerCollider = map.Remap(_playerCollider);
    _diskCollisionControl = map.Remap(_diskCollisionControl);
    _disk = map.Remap(_disk);
    _material = nullptr;  // the copy's renderer has its own instance, bound at creation
}

void Note::BeginFlight() {
    _isMoving = true;
    _readyToCollide = true;
    // This stamp is the zero point of the flight; FlyInbound measures its progress from it.
    _timeInstantiated = SongManager::GetAudioSourceTime();
    const SongManager* song = SongManager::Instance;
    startPosition = glm::vec3(0.0f, 0.0f, song ? song->noteSpawnY : 0.0f);
    endPosition = glm::vec3(0.0f, 0.0f, song ? song->NoteDespawnY() : 0.0f);
}

void Note::SetObstacleData(int type, float newObstacleStart, float newObstacleEnd,
                           float newObstacleTwoStart, float newObstacleTwoEnd) {
    _type = type;
    _obstacleStart = newObstacleStart;
    _obstacleEnd = newObstacleEnd;
    _obstacleTwoStart = newObstacleTwoStart;
    _obstacleTwoEnd = newObstacleTwoEnd;
}

// _readyToCollide goes back to true so that the next flight starts inbound. If
// _isPerformedAnimation stayed set, the character would not animate for a reused disk.
void Note::ClearFlightState() {
    _isMoving = false;
    _readyToCollide = true;
    _isPerformedAnimation = false;
}

void Note::ResetPosition() {
    ClearFlightState();
    gameObject().SetActive(false);
    transform().SetLocalPosition(ResetPositionValue);
}

// Does the same cleanup as ResetPosition for a disk that is switched off in some other way, so no
// half-finished flight survives.
void Note::OnDisable() {
    ClearFlightState();
    transform().SetLocalPosition(ResetPositionValue);
    // Deactivated with its parent: stay in the pool when the parent comes back.
    if (enabled() && gameObject().activeSelf() && !gameObject().IsDestroyed()) {
        gameObject().SetActive(false);
    }
}

void Note::LateUpdate() {
    if (!_isMoving) {
        return;
    }
    // Both legs hold still during the recovery. Afterwards the inbound leg takes its place from
    // the song clock, and the outbound leg goes on from where it stood.
    if (GameManager::instance && GameManager::instance->isRecoveringFromGameOver()) {
        return;
    }
    if (_readyToCollide) {
        FlyInbound();
    } else {
        FlyOutbound();
    }
}

// The position is a function of the song clock alone, so the disk follows the song
// through pauses and resumes.
void Note::FlyInbound() {
    const float distance = glm::distance(transform().localPosition(), endPosition);
    if (distance < ApproachAnimationDistance && !_isPerformedAnimation) {
        _isPerformedAnimation = true;
        if (_playerCollider) {
            _playerCollider->AnimateCharacter();
        }
    }
    // An exact comparison works because the last inbound step assigns endPosition itself. The
    // judgement therefore comes in the update after the one that put the disk there.
    if (distance == 0.0f) {
        PerformCollision();
        return;
    }
    const float noteTime = SongManager::Instance->noteTime;
    const float elapsed = SongManager::GetAudioSourceTime() - _timeInstantiated;
    // With a noteTime of 2 and 0.5 elapsed, t is 0.25. A noteTime of zero or less counts as
    // arrived, which also avoids the division.
    const float t = noteTime > 0.0f ? std::clamp(elapsed / noteTime, 0.0f, 1.0f) : 1.0f;
    transform().SetLocalPosition(t >= 1.0f ? endPosition
                                           : startPosition + (endPosition - startPosition) * t);
}

void Note::FlyOutbound() {
    glm::vec3 position = transform().localPosition();
    // The target borrows the disk's own x and y, so the distance is measured along z alone.
    const glm::vec3 target(position.x, position.y, ReturnTargetZ);
    if (glm::distance(position, target) <= ReturnFinishedDistance) {
        ResetPosition();
        return;
    }
    // Each frame covers a share of the remaining way, so the disk slows as it nears the target,
    // which is why being within ReturnFinishedDistance ends the flight. At 1/60 second the share
    // is about 0.092, or 5.5 units from z = 0. The clamp prevents overshooting on frames longer
    // than about 0.18 seconds.
    const float fraction = std::clamp(ReturnSpeedFactor * time().deltaTime(), 0.0f, 1.0f);
    position.z += (ReturnTargetZ - position.z) * fraction;
    transform().SetLocalPosition(position);
}

float Note::RingAngleForBall(float ballAngleDegrees, float ringRotationDegrees) {
    const float ringTurn = ConvertValueToPositiveAngle(ringRotationDegrees);
    // Ball 30 on a ring turned by 100 gives 20; ball 0 on a ring turned by 200 gives -110, hence
    // 250. With a ball angle from 0 up to 360 the sum stays between -270 and 450, so a single
    // correction suffices.
    return ConvertValueToPositiveAngle(ballAngleDegrees - ringTurn + BallToRingOffset);
}

NoteOutcome Note::Judge(float ringAngle, float angleArea, float obstacleStart, float obstacleEnd,
                        float obstacleTwoStart, float obstacleTwoEnd) {
    const auto inside = [ringAngle](float start, float end) {
        return ringAngle > ConvertValueToPositiveAngle(start) &&
               ringAngle < ConvertValueToPositiveAngle(end);
    };
    // Has to come before the score test, which would take nearly every angle as a hit when the
    // area is 360.
    if (std::fabs(angleArea - FullTurn) < ColorChangerTolerance) {
        return NoteOutcome::ColorChange;
    }
    // The score area begins at ring angle 0. With an area of 90, an angle of 20 is a hit, while
    // exactly 0 or 90 goes on to the obstacle tests.
    if (ringAngle > 0.0f && ringAngle < angleArea) {
        return NoteOutcome::Hit;
    }
    // An obstacle left at 0 to 0 matches nothing, since no angle is both above and below 0.
    if (inside(obstacleStart, obstacleEnd) || inside(obstacleTwoStart, obstacleTwoEnd)) {
        return NoteOutcome::Obstacle;
    }
    return NoteOutcome::Miss;
}

float Note::BallRingAngle() const {
    const float ringTurn = _material ? _material->GetFloat("_Rotation") : 0.0f;
    const float ball = ballTransform ? ballTransform->localEulerAngles().z : 0.0f;
    return RingAngleForBall(ball, ringTurn);
}

void Note::PerformCollision() {
    const float a = BallRingAngle();
    if (!_readyToCollide) {
        return;
    }
    // Cleared before the collision control is checked, so a disk that cannot be judged still flies
    // on and returns to the pool.
    _readyToCollide = false;
    if (_disk) {
        // Integer division rounds the angle down to a multiple of CutOutStep: 237.8 becomes 237,
        // then 235.
        _disk->ToggleMeshRendererWithAngle(static_cast<int>(a) / CutOutStep * CutOutStep);
    }
    if (!_diskCollisionControl) {
        Log::Error("Disk " + gameObject().name + " has no collision control to judge with");
        return;
    }
    const NoteOutcome outcome =
        Judge(a, _angleArea, _obstacleStart, _obstacleEnd, _obstacleTwoStart, _obstacleTwoEnd);
    // The recorder is optional and is told the outcome before the collision control acts on it.
    if (RunRecorder::Instance) {
        RunRecorder::Instance->Judged(outcome);
    }
    switch (outcome) {
        case NoteOutcome::ColorChange:
            Log::Info("Changing Color.");
            _diskCollisionControl->CollidedWithColorChanger(_playerCollider, _nextPlayerColor);
            break;
        case NoteOutcome::Hit:
            _diskCollisionControl->CollidedWithAngle(ballCollider);
            break;
        case NoteOutcome::Obstacle:
            _diskCollisionControl->CollidedObstacle();
            break;
        case NoteOutcome::Miss:
            _diskCollisionControl->CollidedMiss();
            break;
    }
}

}  // namespace orbitune
