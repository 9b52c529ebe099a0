#pragma once

#include "StereoBuffer.h"

#include <string>
#include <vector>

namespace orbitune::songgen {

// The steady click the player taps along to when measuring their audio offset: a few
// higher count-in clicks, then evenly spaced beats whose times the game reads from the
// description written beside the audio.
struct ClickTrack {
    double bpm = 100.0;
    int countIn = 4;
    std::vector<double> beats;  // seconds from the start of the audio, count-in excluded
    StereoBuffer audio;

    // The description the calibration reads: {"bpm", "countIn", "beats": [seconds...]}.
    std::string DescriptionJson() const;
};

ClickTrack MakeClickTrack();

}  // namespace orbitune::songgen
