/*
 * Keeps the particles of a scene's particle systems between frames and draws them as squares
 * facing the camera. Simulation moves and retires the old particles first, then compares each
 * system's play count and emitted count with those its emitter remembers, and the difference
 * decides how many are born. Drawing only reads that state: it gathers the live particles of all
 * emitters into one vertex buffer and issues one indexed call. All systems share one limit on live
 * particles, which the prebuilt index buffer also relies on.
 */
#include "platform/render/ParticleRenderer.h"

#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/render/CameraMatrices.h"
#include "platform/render/ShaderProgram.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace orbitune {

namespace {

// position (3), colour (4), corner (2)
constexpr int kFloatsPerVertex = 9;

float Unit(std::minstd_rand& random) {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
}

// A direction inside a cone around `axis`; spread 1 covers the whole sphere.
glm::vec3 RandomDirection(std::minstd_rand& random, const glm::vec3& axis, float spread) {
    // An even spread of z gives an even spread over the sphere's surface. Spread 0 keeps z at 1,
    // straight along the axis; 0.5 lets z run from 1 down to 0, half the sphere; 1 reaches down to
    // -1.
    const float z = 1.0f - Unit(random) * 2.0f * std::clamp(spread, 0.0f, 1.0f);
    const float angle = Unit(random) * glm::two_pi<float>();
    // Rounding can take 1 - z * z just below 0, where the root would be NaN.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const glm::vec3 local(r * std::cos(angle), r * std::sin(angle), z);
    const glm::vec3 w = glm::normalize(axis);
    // The helper must not be near parallel to w, or the cross product shrinks to nothing and
    // cannot be normalised. For an axis of +y the x axis is taken instead.
    const glm::vec3 helper = std::fabs(w.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(helper, w));
    const glm::vec3 v = glm::cross(w, u);
    return u * local.x + v * local.y + w * local.z;
}

}  // namespace

ParticleRenderer::ParticleRenderer() = default;

ParticleRenderer::~ParticleRenderer() {
    // The three GL objects are made together in Draw, so one test covers them; if nothing was ever
    // drawn, no GL call is made here.
    if (_vertexArray) {
        glDeleteVertexArrays(1, &_vertexArray);
        glDeleteBuffers(1, &_vertexBuffer);
        glDeleteBuffers(1, &_indexBuffer);
    }
}

// Starts from the defaults in Look and overwrites those the material in slot 0 names; without a
// renderer or a material the defaults stand.
ParticleRenderer::Look ParticleRenderer::LookOf(const ParticleSystem& system) {
    Look look;
    const Renderer* renderer = system.gameObject().GetComponent<Renderer>();
    const std::shared_ptr<Material> material = renderer ? renderer->drawnMaterialAt(0) : nullptr;
    if (!material) {
        return look;
    }
    auto read = [&](const char* name, float& value) {
        if (material->HasFloat(name)) {
            value = material->GetFloat(name);
        }
    };
    read("_Lifetime", look.lifetime);
    read("_StartSpeed", look.startSpeed);
    read("_StartSize", look.startSize);
    read("_EndSize", look.endSize);
    read("_Drag", look.drag);
    read("_Spread", look.spread);
    float burst = static_cast<float>(look.burstCount);
    read("_BurstCount", burst);
    // The fraction is cut off, so 28.9 gives 28, and a negative count gives no burst.
    look.burstCount = std::clamp(static_cast<int>(burst), 0, 512);
    if (material->HasVector("_Direction")) {
        look.direction = glm::vec3(material->GetVector("_Direction"));
    }
    if (material->HasVector("_Velocity")) {
        look.velocity = glm::vec3(material->GetVector("_Velocity"));
    }
    // Draw divides by the particle's lifetime; even the shortest one born from this floor is
    // 0.0075 seconds.
    look.lifetime = std::max(0.01f, look.lifetime);
    // RandomDirection normalises the axis, which a zero vector would turn into NaN.
    if (glm::length(look.direction) < 1e-4f) {
        look.direction = glm::vec3(0.0f, 0.0f, 1.0f);
    }
    return look;
}

void ParticleRenderer::Spawn(Emitter& emitter, const ParticleSystem& system, const Look& look,
                             int count) {
    const Transform& transform = system.transform();
    const glm::vec3 origin = transform.position();
    const glm::vec3 axis = transform.rotation() * look.direction;
    const int room = kMaxParticles - liveParticles();
    // The room is what all emitters together leave free. Particles beyond it are dropped, not
    // postponed, since Simulate takes over the system's count either way.
    count = std::min(count, std::max(0, room));
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Each particle varies a little, so a burst does not move as one shell: a start speed of 7
        // gives 4.2 to 7, a lifetime of 0.7 gives 0.525 to 0.875 seconds, a size of 0.35 gives
        // 0.245 to 0.455.
        const float speed = look.startSpeed * (0.6f + 0.4f * Unit(emitter.random));
        p.position = origin;
        p.velocity = RandomDirection(emitter.random, axis, look.spread) * speed;
        p.colour = system.startColor;
        p.age = 0.0f;
        p.lifetime = look.lifetime * (0.75f + 0.5f * Unit(emitter.random));
        p.size = look.startSize * (0.7f + 0.6f * Unit(emitter.random));
        p.endSize = look.endSize;
        emitter.particles.push_back(p);
    }
}

void ParticleRenderer::Simulate(const Scene& scene, float seconds) {
    seconds = std::max(0.0f, seconds);
    // Emitters not marked again below belong to systems that are gone or inactive, and are erased
    // at the end with their particles.
    for (auto& [system, emitter] : _emitters) {
        emitter.seen = false;
    }
    for (ParticleSystem* system : scene.FindObjectsOfType<ParticleSystem>()) {
        if (!system->isActiveAndEnabled()) {
            continue;
        }
        auto [it, added] = _emitters.try_emplace(system);
        Emitter& emitter = it->second;
        if (added) {
            // Seeded from the address, so systems differ from one another, and runs may too.
            emitter.random.seed(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(system)));
        }
        emitter.seen = true;
        const Look look = LookOf(*system);
        // The exponential makes the loss of speed independent of the frame rate: at a drag of 2.5,
        // a frame of 1/60 second keeps about 96%, and sixty of them keep the same as one step of a
        // second.
        const float drag = std::exp(-look.drag * seconds);
        for (Particle& p : emitter.particles) {
            p.age += seconds;
            // The look's velocity is added beside the particle's own, so drag does not slow it.
            p.position += (p.velocity + look.velocity) * seconds;
            p.velocity *= drag;
        }
        // Before any births, so the expired ones free their room first.
        std::erase_if(emitter.particles, [](const Particle& p) { return p.age >= p.lifetime; });

        // A new emitter holds -1, so a system with a count of 0 or more is taken as restarted when
        // first met. Zeroing particleCount makes the difference below cover everything emitted
        // since the restart.
        if (system->playCount() != emitter.playCount) {
            emitter.playCount = system->playCount();
            emitter.particles.clear();
            emitter.particleCount = 0;
            if (system->isPlaying() && system->emissionRate <= 0.0f) {
                Spawn(emitter, *system, look, look.burstCount);
            }
        }
        const std::int64_t emitted = system->particleCount() - emitter.particleCount;
        if (emitted > 0) {
            // At most 256 a frame. Of 300 emitted, the other 44 are skipped for good, because the
            // full count is remembered below.
            Spawn(emitter, *system, look, static_cast<int>(std::min<std::int64_t>(emitted, 256)));
        }
        emitter.particleCount = system->particleCount();
    }
    std::erase_if(_emitters, [](const auto& entry) { return !entry.second.seen; });
}

int ParticleRenderer::liveParticles() const {
    size_t count = 0;
    for (const auto& [system, emitter] : _emitters) {
        count += emitter.particles.size();
    }
    return static_cast<int>(count);
}

void ParticleRenderer::Draw(const ShaderProgram& program, const CameraMatrices& camera) {
    (void)program;
    const int count = liveParticles();
    if (count == 0) {
        return;
    }
    // Made at the first draw with something to show, as Simulate must work without GL. The indices
    // cover kMaxParticles squares once and for all.
    if (!_vertexArray) {
        glGenVertexArrays(1, &_vertexArray);
        glBindVertexArray(_vertexArray);
        glGenBuffers(1, &_vertexBuffer);
        glGenBuffers(1, &_indexBuffer);
        std::vector<std::uint32_t> indices;
        indices.reserve(static_cast<size_t>(kMaxParticles) * 6);
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(kMaxParticles); ++i) {
            // Four vertices and two triangles a square: the second one uses 4, 5, 6 and 4, 6, 7.
            const std::uint32_t b = i * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        // The vertex array remembers this binding, so it has to be bound already; drawing later
        // needs only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        const GLsizei stride = kFloatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(7 * sizeof(float)));
    }
    _vertices.clear();
    _vertices.reserve(static_cast<size_t>(count) * 4 * kFloatsPerVertex);
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Not sorted by distance: SceneRenderer draws particles with additive blending, where the
    // order does not change the sum.
    for (const auto& [system, emitter] : _emitters) {
        for (const Particle& p : emitter.particles) {
            const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            // Goes in a straight line from the birth size to endSize times it. Halfway, 0.35 with
            // an end factor of 0.1 is 0.35 * 0.55 = 0.1925, while alpha is down to a quarter.
            const float size = p.size * (1.0f + (p.endSize - 1.0f) * life);
            const float alpha = p.colour.a * (1.0f - life) * (1.0f - life);
            for (const glm::vec2& c : corners) {
                // The corners lie at -1 and 1, so size is half the square's side.
                const glm::vec3 at = p.position + (camera.right * c.x + camera.up * c.y) * size;
                _vertices.insert(_vertices.end(), {at.x, at.y, at.z, p.colour.r, p.colour.g,
                                                   p.colour.b, alpha, c.x, c.y});
            }
        }
    }
    glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(float)),
                 _vertices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

}  // namespace orbitune
