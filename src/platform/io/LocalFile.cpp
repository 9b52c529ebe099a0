/*
 * Turns a file: address or a plain path into the bytes of a regular file, under a size limit and a
 * stop flag. Read decodes the address with PathOf, resolves it and compares the result with the
 * allowed folders; ReadFile only resolves its path. Both then end in ReadRegular, which expects a
 * resolved path and does the checks, the open and the reading. Failures come back as phrases
 * without a subject, such as "cannot be read: ...", in a Result whose `ok` stays false.
 */
#include "platform/io/LocalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace orbitune {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a regular file";
}

// Both paths must already be resolved, because this compares text only. The added slash keeps
// neighbours apart: "/music2/a" starts with "/music" but not with "/music/".
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::string p = path.string();
    std::string f = folder.string();
    if (!f.ends_with('/')) {
        f += '/';
    }
    return p.starts_with(f);
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

LocalFile::Result Failed(std::string error) {
    LocalFile::Result result;
    result.error = std::move(error);
    return result;
}

}  // namespace

std::optional<std::filesystem::path> LocalFile::PathOf(std::string_view address) {
    if (address.size() < 7 ||
        !std::equal(address.begin(), address.begin() + 7, "file://", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
        return std::nullopt;
    }
    std::string_view rest = address.substr(7);
    // Nine of the ten matched characters are removed, so the slash stays: "localhost/a" becomes
    // "/a".
    if (rest.starts_with("localhost/")) {
        rest.remove_prefix(9);
    }
    if (!rest.starts_with('/')) {
        return std::nullopt;  // a file on another host
    }
    // The query and the fragment go before decoding, so an escaped "%3F" stays part of the name as
    // a question mark.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // A percent sign without two hex digits after it is kept as it stands. "%2F" gives 2 * 16
        // + 15 = 47, a slash.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A decoded "%00" would end the name early once the path reaches a system call as a C string.
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return std::filesystem::path(path);
}

LocalFile::Result LocalFile::Read(std::string_view address,
                                  const std::vector<std::filesystem::path>& folders,
                                  std::int64_t maxBytes, const std::atomic<bool>& stop) {
    const std::optional<std::filesystem::path> path = PathOf(address);
    if (!path) {
        return Failed("is not on this machine");
    }
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(*path, error);
    if (error) {
        return Failed("cannot be read: " + error.message());
    }
    bool allowed = false;
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path root = std::filesystem::canonical(folder, error);
        // A folder that cannot be resolved allows nothing, and the others still count. An empty
        // list refuses every file.
        allowed = allowed || (!error && Inside(real, root));
    }
    if (!allowed) {
        return Failed("lies outside the local content folders");
    }
    return ReadRegular(real, maxBytes, stop);
}

LocalFile::Result LocalFile::ReadFile(const std::filesystem::path& path, std::int64_t maxBytes,
                                      const std::atomic<bool>& stop) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) {
        return Failed("cannot be read: " + error.message());
    }
    return ReadRegular(real, maxBytes, stop);
}

LocalFile::Result LocalFile::ReadRegular(const std::filesystem::path& real, std::int64_t maxBytes,
                                         const std::atomic<bool>& stop) {
    struct stat before {};
    if (::lstat(real.c_str(), &before) != 0) {
        return Failed(std::string("cannot be read: ") + std::strerror(errno));
    }
    if (!S_ISREG(before.st_mode)) {
        return Failed("is " + KindOf(before.st_mode) + ", not a file");
    }
    // Without waiting: should a pipe take the file's place meanwhile, open does not block,
    // and the look through the descriptor refuses it.
    Descriptor file{
        ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        return Failed(std::string("cannot be opened: ") + std::strerror(errno));
    }
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        return Failed("is " + KindOf(opened.st_mode) + ", not a file");
    }
    Result result;
    // A limit of zero or less means no limit.
    if (maxBytes > 0 && opened.st_size > maxBytes) {
        result.tooLarge = true;
        result.error = "larger than the limit";
        return result;
    }
    // Read in pieces into room for exactly the size the file has: a song of tens of
    // megabytes is then never held twice, as growing or trimming the buffer would.
    constexpr size_t kPiece = 1 << 20;
    const auto size = static_cast<size_t>(std::max<off_t>(opened.st_size, 0));
    result.bytes.resize(size);
    size_t at = 0;
    std::uint8_t more[4096];
    // A file of 2.5 MiB takes reads of 1, 1 and 0.5 MiB when each is filled; the read after them
    // goes into `more` and returns 0, which ends the loop. That extra read also notices growth,
    // and an empty file starts with it. The stop flag is looked at before each piece.
    while (true) {
        if (stop.load(std::memory_order_relaxed)) {
            return Failed("reading was stopped");
        }
        // Past the measured size, a file that grows while it is read.
        const bool past = at >= size;
        std::uint8_t* into = past ? more : result.bytes.data() + at;
        const ssize_t got = ::read(file.fd, into, past ? sizeof more : std::min(kPiece, size - at));
        // A signal broke in before any data came; going round again also looks at `stop`.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Failed(std::string("cannot be read: ") + std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        if (past) {
            result.bytes.insert(result.bytes.end(), more, more + got);
        }
        at += static_cast<size_t>(got);
        // A file that grows while it is read still stops at the limit.
        if (maxBytes > 0 && static_cast<std::int64_t>(at) > maxBytes) {
            // A fresh result, so the bytes read so far are not handed out with the failure.
            Result large;
            large.tooLarge = true;
            large.error = "larger than the limit";
            return large;
        }
    }
    if (at < size) {
        // Cut short while read.
        result.bytes.resize(at);
        result.bytes.shrink_to_fit();
    }
    result.ok = true;
    return result;
}

}  // namespace orbitune
