#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

#include <cstdint>

namespace orbitune {

// A particle effect as data: whether it plays, how many particles it has emitted and
// the colour new particles start with. A renderer draws it; nothing here draws.
//
// Like its object's other parts it follows activation: with playOnAwake it starts
// playing before its first frame and then each time it becomes active and enabled
// again, so deactivating and activating the object restarts the effect. A non-looping
// effect stops emitting after `duration` seconds of game time.
class ParticleSystem : public Component {
  public:
    ORBITUNE_CLONABLE(ParticleSystem)

    // Scene-set.
    bool playOnAwake = true;
    bool loop = true;
    float duration = 1.0f;
    // Particles per second emitted while playing (0: bursts only, through Emit).
    float emissionRate = 0.0f;
    // Colour of particles emitted from now on.
    Color startColor = Color::White();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Starts (or restarts) from time 0.
    void Play();
    // Stops emitting; particles already emitted are kept for the renderer to fade.
    void Stop();
    // Drops every particle.
    void Clear();
    // Emits `count` particles at once with the current start colour.
    void Emit(int count);

    bool isPlaying() const { return _playing; }
    // Seconds since the last Play.
    float playbackTime() const { return _time; }
    // Particles emitted since the last Play or Clear.
    int64_t particleCount() const { return _particleCount; }
    // Number of times playback started (Play or activation), for the renderer to restart
    // its simulation and for tests.
    int64_t playCount() const { return _playCount; }
    // The start colour of the particles emitted last.
    Color lastEmittedColor() const { return _lastEmittedColor; }

  private:
    bool _startedOnce = false;
    bool _playing = false;
    float _time = 0.0f;
    double _emissionCarry = 0.0;
    int64_t _particleCount = 0;
    int64_t _playCount = 0;
    Color _lastEmittedColor = Color::White();
};

}  // namespace orbitune
