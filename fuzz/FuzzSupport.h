#pragma once

#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace orbitune::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Every reader logs what it refuses: thousands of lines a second would be all the
// fuzzer does.
inline void Quiet() {
    static const bool once = [] {
        Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)once;
}

// A scratch folder of this process, for readers that take a file or a folder.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("orbitune-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orbitune::fuzz
