#pragma once

#include "data/NewLevelData.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace orbitune {

// The level asset file: one level record as JSON. It holds the exchange form's fields, the
// asset-only ones ("isClipLoadedFromLocal", "isDataLoaded", "audioClip" as the packed MP3's
// path relative to assets/, "allTextFileData") and the disk list as SetData built it. The
// game reads that stored list; it never re-parses the number lists.
namespace LevelAsset {

// Pretty JSON with the keys in the record's field order, one disk per line.
std::string Write(const NewLevelData& level);

// Reads one asset. A broken asset gives no record and an error naming sourceName and what
// is wrong; the error is logged.
LevelReadResult Read(std::string_view json, std::string_view sourceName);

// Reads the asset file at path; errors name the file.
LevelReadResult ReadFile(const std::filesystem::path& path);

}  // namespace LevelAsset

}  // namespace orbitune
