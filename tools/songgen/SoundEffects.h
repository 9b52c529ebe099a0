#pragma once

#include "StereoBuffer.h"

#include <string>
#include <vector>

namespace orbitune::songgen {

// One sound effect: its file name (by purpose), the audio-manager slot it is made for
// (-1: a spare the scene may use) and the audio.
struct SoundEffect {
    std::string name;
    int slot = -1;
    std::string purpose;
    StereoBuffer audio;
};

std::vector<SoundEffect> MakeSoundEffects();

}  // namespace orbitune::songgen
