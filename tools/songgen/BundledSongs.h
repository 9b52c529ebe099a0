#pragma once

#include "AlbumArt.h"
#include "SongStyle.h"

#include <string>
#include <vector>

namespace orbitune::songgen {

inline constexpr const char* kArtistName = "Orbitune Studio";

struct SongDefinition {
    SongStyle style;
    ArtTheme art = ArtTheme::Rings;
};

// The songs that ship with the game, in play order.
std::vector<SongDefinition> BundledSongs();

}  // namespace orbitune::songgen
