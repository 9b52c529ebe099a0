#pragma once

#include "platform/Component.h"
#include "platform/JsonNode.h"

#include <optional>

namespace orbitune {

class AudioSource;
class ParticleSystem;

// Reads the content database's particle times once, before its first frame, and for the
// current song watches the song time for the start of the song's particle window.
class SongParticleLoader : public Component {
  public:
    static constexpr const char* FeedPath = "ParticleTimes.json";
    // How close a frame's song time must come to the window start to see it.
    static constexpr double WindowTolerance = 0.01;
    static inline SongParticleLoader* Instance = nullptr;

    // Scene-set: the song's particle effect (neither played nor stopped here), an offset
    // nothing reads, and the song player whose time is watched.
    ParticleSystem* songParticle = nullptr;
    float offsetTime = 0.0f;
    AudioSource* audioSource = nullptr;

    float currentStartTime = 0.0f;
    float currentEndTime = 0.0f;
    float songAudioSourceTime = 0.0f;

    // Called by the level set-up as its last step: takes the current song's times.
    void SetParticleSongData();
    // The end of the window; no effect is attached to it.
    void StopSongParticle() {}

    bool hasParticleData() const { return _allSongParticleData.has_value(); }
    bool isParticleOn() const { return _isParticleOn; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    Routine LoadParticleTimes();

    std::optional<JsonNode> _allSongParticleData;
    bool _isParticleOn = false;
};

}  // namespace orbitune
