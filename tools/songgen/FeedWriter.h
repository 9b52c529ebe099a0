#pragma once

#include "Score.h"

#include <string>
#include <vector>

namespace orbitune::songgen {

// What the content database's two side feeds say about one song.
struct SongFeedEntry {
    std::string name;  // the level record's Name
    Score score;
};

// The particle window of a song: its last chorus, the peak of the song.
struct ParticleWindow {
    double onTime = 0.0;
    double offTime = 0.0;
};
ParticleWindow ParticleWindowOf(const Score& score);

// "ParticleTimes.json": an object keyed by song name with "OnTime" and "OffTime".
std::string ParticleTimesFeed(const std::vector<SongFeedEntry>& songs);
// "DiskData.json": one record per song, "off" its name and "over" the second at which its
// music is over.
std::string DiskDataFeed(const std::vector<SongFeedEntry>& songs);

}  // namespace orbitune::songgen
