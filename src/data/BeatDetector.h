#pragma once

#include "platform/Component.h"
#include "platform/media/SourceSpectrum.h"

#include <cstdint>
#include <vector>

namespace orbitune {

class AudioSource;
class TimeStampRecorder;

// Records a song time whenever the spectrum's energy jumps above its recent average.
// A step runs only when DetectBeat is called (the editor does, each frame, while its
// switch is on); the per-frame hook does nothing.
class BeatDetector : public Component {
  public:
    AudioSource* audioSource = nullptr;     // scene-set: the source analysed
    TimeStampRecorder* recorder = nullptr;  // scene-set: the level generator
    float sensitivity = 1.0f;
    float threshold = 1.5f;
    int32_t sampleSize = 1024;
    std::vector<float> samples;  // not read
    std::vector<float> spectrum;
    std::vector<float> historyBuffer;
    int32_t historyIndex = 0;
    int32_t numHistorySamples = 43;

    void Start() override;

    // Reads the source's spectrum, then applies the beat rule to it.
    void DetectBeat();
    // The beat rule on `spectrum` as it stands: true (and the time recorded) on a beat.
    bool CheckBeat();

  private:
    SourceSpectrum _spectrumOfSource;
};

}  // namespace orbitune
