/*
 * Runs an effect's clock and emission count, leaving the drawing to others. Play resets both and
 * Update advances them while playing; _startedOnce leaves the first automatic start to Start and
 * later ones to OnEnable.
 */
#include "platform/ParticleSystem.h"

#include "platform/Time.h"

#include <cmath>

namespace orbitune {

// The first start waits for the first frame, so the scene can still set playOnAwake
// after adding the component.
void ParticleSystem::Start() {
    _startedOnce = true;
    if (playOnAwake && !_playing) {
        Play();
    }
}

void ParticleSystem::OnEnable() {
    if (playOnAwake && _startedOnce) {
        Play();
    }
}

void ParticleSystem::OnDisable() {
    _playing = false;
}

void ParticleSystem::Update() {
    if (!_playing) {
        return;
    }
    float dt = Component::time().deltaTime();
    _time += dt;
    if (emissionRate > 0.0f) {
        _emissionCarry += static_cast<double>(emissionRate) * dt;
        // The fraction is carried to the next frame: 10 per second at 0.0625 s gives 0.625, then
        // 1.25, which emits 1 and keeps 0.25.
        double whole = std::floor(_emissionCarry);
        _emissionCarry -= whole;
        Emit(static_cast<int>(whole));
    }
    // Tested after emitting, so the frame that reaches the duration still adds its particles.
    if (!loop && _time >= duration) {
        _playing = false;
    }
}

void ParticleSystem::Play() {
    _playing = true;
    _time = 0.0f;
    _emissionCarry = 0.0;
    _particleCount = 0;
    ++_playCount;
}

void ParticleSystem::Stop() {
    _playing = false;
}

void ParticleSystem::Clear() {
    _particleCount = 0;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) {
        return;
    }
    _particleCount += count;
    _lastEmittedColor = startColor;
}

}  // namespace orbitune
