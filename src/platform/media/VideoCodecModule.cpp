/*
 * Finds the video decoder library at run time and hands out its entry table. The first Entry call
 * walks the candidate paths in order and keeps the first library whose entry point answers with
 * the expected version. Later calls return that same result, or the same failure text, without
 * touching the disk again. One mutex covers both the attempt and its result.
 */
#include "platform/media/VideoCodecModule.h"

#include "platform/Log.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#ifndef ORBITUNE_VIDEO_MODULE
#define ORBITUNE_VIDEO_MODULE "orbitune-ffmpeg.so"
#endif

namespace orbitune {

namespace fs = std::filesystem;

const char* VideoCodecModule::FileName() {
    return ORBITUNE_VIDEO_MODULE;
}

std::vector<fs::path> VideoCodecModule::DefaultCandidates() {
    std::vector<fs::path> candidates;
    std::error_code ec;
    // On Linux this link names the running executable, whatever the working directory is. If it
    // cannot be read, the places relative to the executable are left out.
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        candidates.push_back(executable.parent_path() / FileName());
#ifdef ORBITUNE_MODULE_DIR_FROM_BIN
        // An installed game moved elsewhere as a whole.
        candidates.push_back(
            (executable.parent_path() / ORBITUNE_MODULE_DIR_FROM_BIN).lexically_normal() /
            FileName());
#endif
    }
#ifdef ORBITUNE_INSTALLED_MODULE_DIR
    const fs::path installed = fs::path(ORBITUNE_INSTALLED_MODULE_DIR) / FileName();
    // A game run from its installed place can reach the same path twice; listing it once avoids a
    // second attempt and a repeated reason in the error.
    if (std::find(candidates.begin(), candidates.end(), installed) == candidates.end()) {
        candidates.push_back(installed);
    }
#endif
    return candidates;
}

VideoCodecModule& VideoCodecModule::Shared() {
    static VideoCodecModule module(DefaultCandidates());
    return module;
}

VideoCodecModule::VideoCodecModule(std::vector<fs::path> candidates)
    : _candidates(std::move(candidates)) {}

const VideoCodecEntry* VideoCodecModule::Entry(std::string& error) {
    std::lock_guard lock(_mutex);
    if (!_tried) {
        // Set before the attempt, so a failure is remembered as well: a module put in place later
        // is not noticed by this object.
        _tried = true;
        Load();
    }
    if (!_entry) {
        error = _failure;
    }
    return _entry;
}

void VideoCodecModule::Load() {
    std::string reasons;
    auto refuse = [&reasons](const std::string& why) {
        reasons += (reasons.empty() ? "" : "; ") + why;
    };
    for (const fs::path& path : _candidates) {
        // RTLD_NOW makes an unresolved function fail here, where the next candidate can still be
        // tried, rather than in the middle of decoding. RTLD_LOCAL keeps the module's symbols from
        // resolving those of libraries loaded later.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            refuse(why ? why : path.string() + ": cannot be opened");
            continue;
        }
        auto entryOf =
            reinterpret_cast<VideoCodecEntryFunction>(dlsym(handle, kVideoCodecEntryName));
        const VideoCodecEntry* entry = entryOf ? entryOf() : nullptr;
        // The version is compared before `open` is read, since a table of another version may be
        // laid out differently.
        if (!entry || entry->version != VideoCodecEntry::kVersion || !entry->open) {
            refuse(path.string() + ": not a video decoder module of this game's version");
            dlclose(handle);
            continue;
        }
        // The entry points into the loaded library, so the handle is deliberately left unclosed on
        // this path.
        _entry = entry;
        Log::Info("Video decoder module " + path.string() + " loaded");
        return;
    }
    if (_candidates.empty()) {
        refuse("no place to look for it");
    }
    _failure = std::string("the video decoder module ") + FileName() + " cannot be loaded (" +
               reasons + ")";
    Log::Error(_failure + "; no video is played");
}

}  // namespace orbitune
