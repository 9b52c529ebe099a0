// The file: address reader of the HTTP client: where an address leads on this machine,
// and whether it may be read from a content folder.
#include "FuzzSupport.h"
#include "platform/io/LocalFile.h"

#include <atomic>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    const std::string_view text = fuzz::AsText(data, size);
    const std::optional<std::filesystem::path> path = LocalFile::PathOf(text);
    if (path && (!path->is_absolute() || path->string().find('\0') != std::string::npos)) {
        __builtin_trap();
    }
    // Whatever the address, nothing outside the folder is read.
    static const std::filesystem::path folder = [] {
        const std::filesystem::path dir = fuzz::ScratchDir() / "content";
        std::filesystem::create_directories(dir);
        fuzz::WriteFile(dir / "feed.json", "[1]");
        return dir;
    }();
    std::atomic<bool> stop{false};
    const LocalFile::Result read = LocalFile::Read(text, {folder}, 4096, stop);
    if (read.ok && read.bytes != std::vector<std::uint8_t>{'[', '1', ']'}) {
        __builtin_trap();
    }
    return 0;
}
