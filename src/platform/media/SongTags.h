#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orbitune {

// What an MP3's tags say of its song: ID3v2 (2.2 to 2.4, read by libmpg123) first, then
// ID3v1 at the end of the file for what ID3v2 leaves out.
struct SongTags {
    std::string title;   // UTF-8, empty when untagged
    std::string artist;  // UTF-8
    // The cover picture as it was stored (PNG, JPEG...), checked to decode; empty when the
    // song has none or its picture is unusable.
    std::vector<std::uint8_t> cover;
    std::string coverExtension;  // "png", "jpg" or "img"
    // What was wrong with the tags, one sentence each (the song still imports).
    std::vector<std::string> problems;

    // Reads the tags of `bytes`; `name` names the song in problems. A cover larger than
    // `maxCoverBytes` is left out, and so is an ID3v2 tag larger than `maxTagBytes`.
    static SongTags Read(std::span<const std::uint8_t> bytes, const std::string& name,
                         std::size_t maxCoverBytes = DefaultMaxCoverBytes,
                         std::size_t maxTagBytes = DefaultMaxTagBytes);

    static constexpr std::size_t DefaultMaxCoverBytes = 4 * 1024 * 1024;
    static constexpr std::size_t DefaultMaxTagBytes = 16 * 1024 * 1024;
};

}  // namespace orbitune
