/*
 * Reduces a source's spectrum to one energy value, the mean of its bins, and compares it with the
 * mean of a ring of earlier values; a beat is passed to the recorder. Start sizes the buffers
 * first, since an empty history gives no beat.
 */
#include "data/BeatDetector.h"

#include "data/TimeStampRecorder.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"

#include <algorithm>
#include <numeric>

namespace orbitune {

namespace {

float Mean(const std::vector<float>& values) {
    if (values.empty()) {
        return 0.0f;
    }
    return std::accumulate(values.begin(), values.end(), 0.0f) / static_cast<float>(values.size());
}

}  // namespace

void BeatDetector::Start() {
    const auto bins = static_cast<size_t>(std::max(sampleSize, 0));
    samples.assign(bins, 0.0f);
    spectrum.assign(bins, 0.0f);
    historyBuffer.assign(static_cast<size_t>(std::max(numHistorySamples, 0)), 0.0f);
}

void BeatDetector::DetectBeat() {
    if (!audioSource) {
        Log::Error("BeatDetector: there is no audio source to analyse");
        return;
    }
    _spectrumOfSource.Read(*audioSource, spectrum, 0, FFTWindow::BlackmanHarris);
    CheckBeat();
}

bool BeatDetector::CheckBeat() {
    if (historyBuffer.empty()) {
        return false;
    }
    const float energy = Mean(spectrum);
    // Averaged before the new energy goes in, so a jump does not raise the level it is measured
    // against.
    const float average = Mean(historyBuffer);
    historyIndex = std::clamp(historyIndex, 0, static_cast<int32_t>(historyBuffer.size()) - 1);
    historyBuffer[static_cast<size_t>(historyIndex)] = energy;
    historyIndex = (historyIndex + 1) % static_cast<int32_t>(historyBuffer.size());
    // With the defaults and a history mean of 0.2, the energy must pass 0.3.
    if (!(energy > average * sensitivity * threshold)) {
        return false;
    }
    if (recorder) {
        recorder->AddCurrentTimeStamp();
    }
    Log::Info("Beat detected from Beat Detector!");
    return true;
}

}  // namespace orbitune
