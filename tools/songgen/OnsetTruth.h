#pragma once

#include "Score.h"

#include <string>

namespace orbitune::songgen {

// The onset times the song was composed with, as JSON: the kick, the snare (with the clap
// that doubles it) and the lead melody's notes, each list ascending and free of repeats.
// The level tool's detector is scored against these.
std::string OnsetTruthJson(const std::string& slug, const Score& score);

}  // namespace orbitune::songgen
