#include "platform/io/LocalFile.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orbitune::LocalFile {
namespace {

constexpr size_t kPieceBytes = 1 << 20;

class Descriptor {
  public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

  private:
    int _fd;
};

ReadResult Failed(std::string error, bool tooLarge = false) {
    ReadResult result;
    result.error = std::move(error);
    result.tooLarge = tooLarge;
    return result;
}

std::string TooLarge(std::int64_t size, std::int64_t maxBytes) {
    return fmt::format("it is {}, more than the limit of {}", Megabytes(size), Megabytes(maxBytes));
}

std::string NotRegular(const struct stat& info) {
    return S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
}

}  // namespace

std::string Megabytes(std::int64_t bytes) {
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

ReadResult ReadRegular(const std::filesystem::path& path, std::int64_t maxBytes) {
    // A device or a pipe is refused before it is opened (opening some has effects), and
    // once more after (the path may have been swapped in between).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return Failed(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return Failed(NotRegular(info));
    }
    // Non-blocking: opening a pipe with no writer would wait for one.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        return Failed(std::strerror(errno));
    }
    if (::fstat(file.get(), &info) != 0) {
        return Failed(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return Failed(NotRegular(info));
    }
    const std::int64_t size = info.st_size;
    if (maxBytes > 0 && size > maxBytes) {
        return Failed(TooLarge(size, maxBytes), true);
    }
    ReadResult result;
    result.bytes.reserve(static_cast<size_t>(size));
    std::string piece(kPieceBytes, '\0');
    for (;;) {
        const ssize_t got = ::read(file.get(), piece.data(), piece.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Failed(std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        result.bytes.append(piece.data(), static_cast<size_t>(got));
        // A file that grows while it is read is held to the same limit.
        if (maxBytes > 0 && static_cast<std::int64_t>(result.bytes.size()) > maxBytes) {
            return Failed(TooLarge(static_cast<std::int64_t>(result.bytes.size()), maxBytes), true);
        }
    }
    return result;
}

}  // namespace orbitune::LocalFile
