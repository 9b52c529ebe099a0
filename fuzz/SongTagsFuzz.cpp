// The tag reader of a player's MP3 (ID3v2 through libmpg123, then ID3v1): whatever the
// bytes, it gives UTF-8 names, and a cover only within the limit and only one that decodes.
#include "FuzzSupport.h"
#include "platform/Utf8.h"
#include "platform/media/SongTags.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    // Small limits, so the fuzzer reaches both sides of each.
    constexpr std::size_t MaxCover = 64 * 1024;
    constexpr std::size_t MaxTag = 128 * 1024;
    const SongTags tags = SongTags::Read(std::span(data, size), "fuzz.mp3", MaxCover, MaxTag);
    if (!Utf8::IsValid(tags.title) || !Utf8::IsValid(tags.artist)) {
        __builtin_trap();
    }
    if (tags.cover.size() > MaxCover || tags.cover.empty() != tags.coverExtension.empty()) {
        __builtin_trap();
    }
    if (!tags.cover.empty() && tags.coverExtension != "png" && tags.coverExtension != "jpg" &&
        tags.coverExtension != "img") {
        __builtin_trap();
    }
    for (const std::string& problem : tags.problems) {
        if (problem.empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
