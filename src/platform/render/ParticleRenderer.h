#pragma once

#include "platform/Color.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace orbitune {

class Material;
class ParticleSystem;
class Scene;
class ShaderProgram;
struct CameraMatrices;

// Draws the engine's particle systems. The systems are data (ParticleSystem: playing,
// emitted count, start colour); the particles themselves live here, in world space:
//   - a restart (a new playCount: Play or re-activation) drops the old particles and,
//     for a system without an emission rate, throws a burst;
//   - every particle the system emitted since the last frame is born at its position.
// A Renderer on the system's object may carry the look in its material:
//   "_Lifetime" seconds (0.7), "_StartSpeed" (7), "_StartSize" (0.35), "_EndSize" as a
//   factor of the start size (0.1), "_BurstCount" (28), "_Drag" per second (2.5),
//   "_Spread" 0..1 (1: every direction, 0: straight along "_Direction"), "_Direction"
//   (vector, local to the system's object, default +z), "_Velocity" (vector, world units
//   per second added to every particle, default 0). Colours come from the system's start
//   colour at birth.
class ParticleRenderer {
  public:
    ParticleRenderer();
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    // Advances every particle by `seconds` and takes the systems' news. Needs no GL.
    void Simulate(const Scene& scene, float seconds);
    // Needs a current GL context; the program is the particle shader, already in use.
    void Draw(const ShaderProgram& program, const CameraMatrices& camera);

    int liveParticles() const;

    static constexpr int kMaxParticles = 4096;

  private:
    struct Look {
        float lifetime = 0.7f;
        float startSpeed = 7.0f;
        float startSize = 0.35f;
        float endSize = 0.1f;
        int burstCount = 28;
        float drag = 2.5f;
        float spread = 1.0f;
        glm::vec3 direction{0.0f, 0.0f, 1.0f};
        glm::vec3 velocity{0.0f};
    };
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        Color colour;
        float age;
        float lifetime;
        float size;
        float endSize;
    };
    struct Emitter {
        std::int64_t playCount = -1;
        std::int64_t particleCount = 0;
        std::vector<Particle> particles;
        std::minstd_rand random;
        bool seen = false;
    };

    static Look LookOf(const ParticleSystem& system);
    void Spawn(Emitter& emitter, const ParticleSystem& system, const Look& look, int count);

    std::unordered_map<const ParticleSystem*, Emitter> _emitters;
    std::vector<float> _vertices;
    unsigned _vertexArray = 0;
    unsigned _vertexBuffer = 0;
    unsigned _indexBuffer = 0;
};

}  // namespace orbitune
