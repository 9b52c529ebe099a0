#pragma once

#include "platform/Component.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

namespace orbitune {

class Disk;
class DiskCollisionControl;
class Material;
class PlayerCollider;
class Transform;

// What the judgement of a disk at the ball decides.
enum class NoteOutcome { ColorChange, Hit, Obstacle, Miss };

// Flies its disk from the spawn point to the ball in exactly the level's flight time,
// as a function of the song clock (so the disk follows the song through pauses and
// resumes), judges the moment of arrival against the ball's angle, then flies the disk
// on past the ball and returns it to the pool.
//
// Axes: the disk moves along the local z axis of the flying-objects parent, from
// noteSpawnY to NoteDespawnY; the ball's angle is its controller's local z rotation.
class Note : public Component {
  public:
    ORBITUNE_CLONABLE(Note)

    static constexpr float ApproachAnimationDistance = 25.0f;
    static constexpr float ReturnTargetZ = -60.0f;
    static constexpr float ReturnSpeedFactor = 5.5f;
    static constexpr float ReturnFinishedDistance = 1.0f;
    static constexpr float ColorChangerTolerance = 0.01f;
    static constexpr glm::vec3 ResetPositionValue{0.0f, 0.0f, 50.0f};

    // Fields in declaration order.
    float assignedTime = 0.0f;  // not read
    // The ball controller's transform (the Player), found at creation.
    Transform* ballTransform = nullptr;
    // The transform of the ball skin found at creation; where hit particles appear.
    Transform* ballCollider = nullptr;
    glm::vec3 startPosition{0.0f};
    glm::vec3 endPosition{0.0f};

    // A value of 360 or more loses 360, one below 0 gains 360; applied once.
    static float ConvertValueToPositiveAngle(float value);
    // The ring angle that the ball at z rotation ballAngleDegrees meets on a ring turned
    // by ringRotationDegrees ("_Rotation"): ball - ring + 90, each normalised once.
    static float RingAngleForBall(float ballAngleDegrees, float ringRotationDegrees);
    // The first test that holds decides: colour changer (wherever the ball is), score
    // area, first obstacle, second obstacle, else a miss. All bounds are strict.
    static NoteOutcome Judge(float ringAngle, float angleArea, float obstacleStart,
                             float obstacleEnd, float obstacleTwoStart, float obstacleTwoEnd);

    // Begins a flight from the spawn point, timed from the song clock now.
    void BeginFlight();
    void SetObstacleData(int type, float newObstacleStart, float newObstacleEnd,
                         float newObstacleTwoStart, float newObstacleTwoEnd);
    void SetCollisionData(float angleArea) { _angleArea = angleArea; }
    void SetNextPlayerColor(int nextPlayerColor) { _nextPlayerColor = nextPlayerColor; }
    // Returns the disk to the pool: inactive, ready, not moving, at (0, 0, 50).
    void ResetPosition();

    // Read by tests and tools.
    bool isMoving() const { return _isMoving; }
    bool readyToCollide() const { return _readyToCollide; }
    bool isPerformedAnimation() const { return _isPerformedAnimation; }
    float timeInstantiated() const { return _timeInstantiated; }
    float angleArea() const { return _angleArea; }
    int nextPlayerColor() const { return _nextPlayerColor; }
    float obstacleStart() const { return _obstacleStart; }
    float obstacleEnd() const { return _obstacleEnd; }
    float obstacleTwoStart() const { return _obstacleTwoStart; }
    float obstacleTwoEnd() const { return _obstacleTwoEnd; }
    int type() const { return _type; }
    PlayerCollider* playerCollider() const { return _playerCollider; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void FlyInbound();
    void FlyOutbound();
    void PerformCollision();
    // The ring angle the ball meets now.
    float BallRingAngle() const;
    void ClearFlightState();

    float _timeInstantiated = 0.0f;
    bool _isMoving = false;
    PlayerCollider* _playerCollider = nullptr;
    DiskCollisionControl* _diskCollisionControl = nullptr;
    Disk* _disk = nullptr;
    bool _readyToCollide = true;
    bool _isPerformedAnimation = false;
    float _angleArea = 0.0f;
    float _obstacleStart = 0.0f;
    float _obstacleEnd = 0.0f;
    float _obstacleTwoStart = 0.0f;
    float _obstacleTwoEnd = 0.0f;
    int32_t _type = 0;
    int32_t _nextPlayerColor = 0;
    RoutineHandle _moveCoroutine;  // not read
    std::shared_ptr<Material> _material;
};

}  // namespace orbitune
