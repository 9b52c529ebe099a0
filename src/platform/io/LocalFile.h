#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Reading a file the player points the game at (an MP3 of their own): only a regular file,
// its size checked before a byte is read, then read in bounded pieces. A device, a pipe or
// a socket is refused without being opened for long, so nothing blocks or reads for ever.
namespace orbitune::LocalFile {

struct ReadResult {
    std::string bytes;
    // Empty when the whole file was read; otherwise what was wrong, without the path
    // ("it is not a regular file", "it is 104.9 MB, more than the limit of 64.0 MB").
    std::string error;
    bool tooLarge = false;

    bool ok() const { return error.empty(); }
};

// Reads at most `maxBytes` (0: no limit) from the regular file at `path`.
ReadResult ReadRegular(const std::filesystem::path& path, std::int64_t maxBytes);

// "64.0 MB" (in units of 2^20 bytes, as the limits are set).
std::string Megabytes(std::int64_t bytes);

}  // namespace orbitune::LocalFile
