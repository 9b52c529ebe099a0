#include "ClickTrack.h"

#include "Dsp.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace orbitune::songgen {

namespace {

constexpr double kLeadInSeconds = 1.0;
constexpr int kBeats = 24;
constexpr double kTailSeconds = 1.5;

// A short, sharp click: a sine with a fast attack and an exponential decay, so its onset
// is unmistakable in time.
void AddClick(StereoBuffer& out, double time, double hz, double gain) {
    const int64_t start = SecondsToFrames(time);
    const int64_t length = SecondsToFrames(0.06);
    std::vector<float> mono(static_cast<size_t>(length));
    for (int64_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double attack = std::min(1.0, t / 0.0005);
        mono[static_cast<size_t>(i)] =
            static_cast<float>(gain * attack * std::exp(-t * 70.0) * std::sin(kTwoPi * hz * t));
    }
    out.AddMono(start, mono, 1.0, 0.0);
}

}  // namespace

std::string ClickTrack::DescriptionJson() const {
    nlohmann::json doc = {{"bpm", bpm}, {"countIn", countIn}, {"beats", beats}};
    return doc.dump(2) + "\n";
}

ClickTrack MakeClickTrack() {
    ClickTrack track;
    const double interval = 60.0 / track.bpm;
    const double first = kLeadInSeconds + track.countIn * interval;
    track.audio = StereoBuffer(SecondsToFrames(first + kBeats * interval + kTailSeconds));
    for (int i = 0; i < track.countIn; ++i) {
        AddClick(track.audio, kLeadInSeconds + i * interval, 1760.0, 0.5);
    }
    for (int i = 0; i < kBeats; ++i) {
        const double time = first + i * interval;
        // Stored to the millisecond: the frame the click starts on, in seconds.
        track.beats.push_back(std::round(time * 1000.0) / 1000.0);
        AddClick(track.audio, time, 1320.0, 0.7);
    }
    return track;
}

}  // namespace orbitune::songgen
