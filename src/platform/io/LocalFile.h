#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// Reads the file a file: address names, for the HTTP client, only where the content is
// local: the address must lie inside one of the given folders once `..` and symbolic
// links are resolved, and name a regular file (never a device, a named pipe or a socket:
// it is looked at before it is opened, opened without waiting, and looked at again
// through the open descriptor). The file is read in pieces up to `maxBytes`, and the read
// gives up once `stop` is set.
class LocalFile {
  public:
    struct Result {
        bool ok = false;
        bool tooLarge = false;
        std::string error;  // set when not ok
        std::vector<std::uint8_t> bytes;
    };

    // The path a file: address stands for ("file:///a%20b" is "/a b"); empty for an
    // address that is not a local file: address (another host, a NUL byte).
    static std::optional<std::filesystem::path> PathOf(std::string_view address);

    static Result Read(std::string_view address, const std::vector<std::filesystem::path>& folders,
                       std::int64_t maxBytes, const std::atomic<bool>& stop);

    // The same reading of a file the player points the game at, wherever it lies (their own
    // MP3): a regular file only, its size checked before a byte is read.
    static Result ReadFile(const std::filesystem::path& path, std::int64_t maxBytes,
                           const std::atomic<bool>& stop);

  private:
    static Result ReadRegular(const std::filesystem::path& real, std::int64_t maxBytes,
                              const std::atomic<bool>& stop);
};

}  // namespace orbitune
