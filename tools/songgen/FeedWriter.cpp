/*
 * Builds two JSON feeds as text from the songs' scores, in the order the songs are given.
 */
#include "FeedWriter.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace orbitune::songgen {
namespace {

// Rounds but stays in seconds: 83.45678 becomes 83.457.
double Milliseconds(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

}  // namespace

ParticleWindow ParticleWindowOf(const Score& score) {
    const Section* last = nullptr;
    for (const Section& section : score.sections) {
        if (section.kind == SectionKind::Chorus) {
            last = &section;
        }
    }
    // A song without a chorus gets a window of 0 to 0.
    if (!last) {
        return {};
    }
    return {Milliseconds(last->start), Milliseconds(last->end)};
}

std::string ParticleTimesFeed(const std::vector<SongFeedEntry>& songs) {
    nlohmann::ordered_json feed = nlohmann::ordered_json::object();
    for (const SongFeedEntry& song : songs) {
        const ParticleWindow window = ParticleWindowOf(song.score);
        // Keyed by name, so a repeated name replaces the earlier window, whereas DiskDataFeed
        // keeps a record for both.
        feed[song.name] = {{"OnTime", window.onTime}, {"OffTime", window.offTime}};
    }
    return feed.dump(2) + "\n";
}

std::string DiskDataFeed(const std::vector<SongFeedEntry>& songs) {
    nlohmann::ordered_json feed = nlohmann::ordered_json::array();
    for (const SongFeedEntry& song : songs) {
        char over[32];
        // The time goes out as a string with three fixed decimals, so 92.5 becomes "92.500".
        std::snprintf(over, sizeof over, "%.3f", song.score.musicEnd);
        feed.push_back({{"off", song.name}, {"over", over}});
    }
    return feed.dump(2) + "\n";
}

}  // namespace orbitune::songgen
