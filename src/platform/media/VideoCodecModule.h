#pragma once

#include "platform/media/VideoCodec.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace orbitune {

// The video decoder module (FFmpeg and the hundred-odd libraries it pulls in), loaded when
// the first video is opened rather than at start, so a game that shows no video never
// loads it. It is looked for beside the executable, then in the installed game's library
// folder. Once loaded it stays loaded: the codecs it made may outlive their opener.
class VideoCodecModule {
  public:
    // The module's file name.
    static const char* FileName();
    // Beside the running executable, then the installed game's lib/orbitune: from the
    // executable's folder (an installed tree moved as a whole), then in full.
    static std::vector<std::filesystem::path> DefaultCandidates();
    // The process's module, looked for in the default places.
    static VideoCodecModule& Shared();

    explicit VideoCodecModule(std::vector<std::filesystem::path> candidates);
    VideoCodecModule(const VideoCodecModule&) = delete;
    VideoCodecModule& operator=(const VideoCodecModule&) = delete;

    // Any thread. Loads the module on the first call; null, with why in `error`, when no
    // candidate loads (logged once, on that first call).
    const VideoCodecEntry* Entry(std::string& error);

  private:
    void Load();

    const std::vector<std::filesystem::path> _candidates;
    std::mutex _mutex;
    bool _tried = false;
    const VideoCodecEntry* _entry = nullptr;
    std::string _failure;
};

}  // namespace orbitune
