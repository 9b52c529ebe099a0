#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbitune::test {

// ID3 tags written byte by byte, to put before (v2) or after (v1) a test MP3.
struct Id3Frame {
    std::string id;  // "TIT2", "TPE1", "APIC"
    std::vector<std::uint8_t> body;
};

// A text frame's body: UTF-8 (encoding 3) for 2.4, UTF-16 with a byte-order mark
// (encoding 1) for 2.3; `text` is ASCII.
std::vector<std::uint8_t> Id3Text(const std::string& text, int version);
// An APIC body: a front cover of type `mime`.
std::vector<std::uint8_t> Id3Picture(const std::string& mime,
                                     const std::vector<std::uint8_t>& picture);
// A whole ID3v2.`version` tag (3 or 4) of `frames`.
std::vector<std::uint8_t> Id3v2Tag(const std::vector<Id3Frame>& frames, int version);
// The 128 bytes of an ID3v1 tag.
std::vector<std::uint8_t> Id3v1Tag(const std::string& title, const std::string& artist);

}  // namespace orbitune::test
