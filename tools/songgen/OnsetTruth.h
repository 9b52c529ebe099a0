#pragma once

#include "Score.h"

#include <string>

namespace orbitune::songgen {

// Every onset the song was composed with, as JSON, one list per family: "kick", "snare"
// (with clap and rim), "drums" (hats, cymbals, shaker, ride and the impacts), "bass" and
// "pitched" (lead, chords, pad and arpeggio notes), each ascending and free of repeats.
// The level tool's detector is scored against these.
std::string OnsetTruthJson(const std::string& slug, const Score& score);

}  // namespace orbitune::songgen
