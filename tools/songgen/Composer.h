#pragma once

#include "Score.h"
#include "SongStyle.h"

namespace orbitune::songgen {

// Writes a song from its style: form, harmony, melody, bass line, drums and effects.
Score Compose(const SongStyle& style);

}  // namespace orbitune::songgen
