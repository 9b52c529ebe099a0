#pragma once

#include "Score.h"
#include "SongStyle.h"
#include "StereoBuffer.h"

#include <array>

namespace orbitune::songgen {

struct RenderReport {
    std::array<double, kPartCount> partRmsDb{};
    double drumsRmsDb = 0.0;
    double masterGainDb = 0.0;
    double limiterMaxDb = 0.0;
    double limiterShare = 0.0;
    double rmsDb = 0.0;
    double peakDb = 0.0;
    double dcOffset = 0.0;
    double brightnessDb = 0.0;  // level above 6 kHz against the whole mix
};

// Plays a score through its style's instruments and effects and masters the mix: DC and
// rumble removed, loudness set, peaks limited, peak normalised to `peakDb`.
StereoBuffer RenderSong(const SongStyle& style, const Score& score, RenderReport& report,
                        double peakDb = -1.0);

}  // namespace orbitune::songgen
