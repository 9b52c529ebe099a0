/*
 * Converts a level record to JSON text and back. Write dumps the record with an empty disk list
 * and then splices in a list laid out one disk per line. Reading runs from ReadFile through Read
 * to ReadAssetFields and ReadDiskList. These field readers return an error text that is empty on
 * success; the first error stops the rest, and the callers add where it happened before Failure
 * logs it and gives a result without a record.
 */
#include "data/LevelAsset.h"

#include "platform/JsonText.h"
#include "platform/Log.h"

#include <fstream>
#include <sstream>

namespace orbitune {

namespace {

// nlohmann prints a member with an empty array like this at the top level of a pretty dump.
constexpr std::string_view kDiskListPlaceholder = "\n  \"allDiskData\": []";

nlohmann::ordered_json DiskToJson(const NewDiskData& disk) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["type"] = disk.type;
    json["color"] = disk.color;
    json["supplyNumber"] = disk.supplyNumber;
    json["supplySpace"] = disk.supplySpace;
    json["areaAngle"] = disk.areaAngle;
    json["rotation"] = LevelJson::FloatToJson(disk.rotation);
    json["rotationIndex"] = LevelJson::FloatToJson(disk.rotationIndex);
    json["timeStamp"] = LevelJson::FloatToJson(disk.timeStamp);
    return json;
}

// With the replace handler, a string that is not valid UTF-8 is written with replacement
// characters instead of making the dump throw.
std::string Dump(const nlohmann::ordered_json& json, int indent) {
    return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The indents are written by hand to match a two-space dump: four spaces before each disk and two
// before the closing bracket.
std::string DiskListText(const std::vector<NewDiskData>& disks) {
    if (disks.empty()) {
        return "[]";
    }
    std::string text = "[";
    for (size_t i = 0; i < disks.size(); ++i) {
        text += i == 0 ? "\n    " : ",\n    ";
        // An indent of -1 makes the library put the whole object on one line.
        text += Dump(DiskToJson(disks[i]), -1);
    }
    text += "\n  ]";
    return text;
}

// The packed clip must name a file inside assets/.
bool IsInsideAssets(const std::string& relativePath) {
    const std::filesystem::path path(relativePath);
    // The two tests together also refuse a path with a drive but no leading slash, such as
    // "C:song.mp3" on Windows.
    if (path.has_root_name() || path.has_root_directory()) {
        return false;
    }
    // Any ".." part is refused, even in "a/../b.mp3", which would end up inside again. An empty
    // path has no parts and passes, which lets a level have no packed clip.
    for (const auto& part : path) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// Fields are read in a fixed order and the chain stops at the first error, so the message names
// the earliest bad field and the later ones keep their defaults.
std::string ReadDisk(const nlohmann::json& node, NewDiskData& disk) {
    if (!node.is_object()) {
        return "must be an object, got " + LevelJson::ValueText(node);
    }
    std::string error = LevelJson::ReadInt32(node, "type", disk.type);
    if (error.empty())
        error = LevelJson::ReadInt32(node, "color", disk.color);
    if (error.empty())
        error = LevelJson::ReadInt32(node, "supplyNumber", disk.supplyNumber);
    if (error.empty())
        error = LevelJson::ReadInt32(node, "supplySpace", disk.supplySpace);
    if (error.empty())
        error = LevelJson::ReadInt32(node, "areaAngle", disk.areaAngle);
    if (error.empty())
        error = LevelJson::ReadFloat(node, "rotation", disk.rotation);
    if (error.empty())
        error = LevelJson::ReadFloat(node, "rotationIndex", disk.rotationIndex);
    if (error.empty())
        error = LevelJson::ReadFloat(node, "timeStamp", disk.timeStamp);
    return error;
}

std::string ReadDiskList(const nlohmann::json& object, std::vector<NewDiskData>& out) {
    const nlohmann::json* list = nullptr;
    if (std::string error = LevelJson::ReadArray(object, "allDiskData", list); !error.empty()) {
        return error;
    }
    out.clear();
    out.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        NewDiskData disk;
        if (std::string error = ReadDisk((*list)[i], disk); !error.empty()) {
            // The index is added here because ReadDisk does not know it; a fault in the third disk
            // starts with "allDiskData[2]: ".
            return "allDiskData[" + std::to_string(i) + "]: " + error;
        }
        out.push_back(disk);
    }
    return {};
}

// Writes straight into level as it goes, so after an error the record is half filled and must be
// dropped, as Read does.
std::string ReadAssetFields(const nlohmann::json& node, NewLevelData& level) {
    if (!node.is_object()) {
        return "a level asset must be a JSON object, got " + LevelJson::ValueText(node);
    }
    // The fields shared with the exchange form are collected here first and reach the level only
    // at the end, once all the other fields have been read without error.
    JsonClassForNewLevelData shape;
    std::string error =
        LevelJson::ReadBool(node, "isClipLoadedFromLocal", level.isClipLoadedFromLocal);
    if (error.empty())
        error = LevelJson::ReadBool(node, "isDataLoaded", level.isDataLoaded);
    if (error.empty())
        error = LevelJson::ReadShape(node, shape);
    if (error.empty())
        error = LevelJson::ReadString(node, "audioClip", level.audioClipPath);
    if (error.empty() && !IsInsideAssets(level.audioClipPath)) {
        error = "field \"audioClip\" must be a path inside assets/, got \"" + level.audioClipPath +
                "\"";
    }
    if (error.empty())
        error = LevelJson::ReadString(node, "allTextFileData", level.allTextFileData);
    if (error.empty())
        error = ReadDiskList(node, level.allDiskData);
    if (error.empty()) {
        level.ApplyJsonShape(shape);
    }
    return error;
}

LevelReadResult Failure(std::string_view sourceName, std::string_view problem) {
    LevelReadResult result{std::nullopt, std::string(sourceName) + ": " + std::string(problem)};
    Log::Error(result.error);
    return result;
}

}  // namespace

namespace LevelAsset {

std::string Write(const NewLevelData& level) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["isClipLoadedFromLocal"] = level.isClipLoadedFromLocal;
    json["isDataLoaded"] = level.isDataLoaded;
    json["Name"] = level.Name;
    json["Artist_Name"] = level.Artist_Name;
    json["Image_Link"] = level.Image_Link;
    json["Audio_Link"] = level.Audio_Link;
    json["audioClip"] = level.audioClipPath;
    json["Clip_Link"] = level.Clip_Link;
    json["Cost"] = level.Cost;
    json["NoteTime"] = LevelJson::FloatToJson(level.NoteTime);
    json["sameSupplySpace"] = level.sameSupplySpace;
    json["sameSupplyNumber"] = level.sameSupplyNumber;
    // The empty array keeps the key's place in the order and gives the text search below something
    // to find; the real disks are not put into this object.
    json["allDiskData"] = nlohmann::ordered_json::array();
    json["allDiskTypeData"] = level.allDiskTypeData;
    json["allDiskColorData"] = level.allDiskColorData;
    json["allSupplyNumberData"] = level.allSupplyNumberData;
    json["allSupplySpaceData"] = level.allSupplySpaceData;
    json["allRotationData"] = level.allRotationData;
    json["allRotationSpeedData"] = level.allRotationSpeedData;
    json["allAngleAreaData"] = level.allAngleAreaData;
    json["allTimeStampData"] = level.allTimeStampData;
    json["allTextFileData"] = level.allTextFileData;

    // One disk per line keeps long levels readable and their diffs small.
    std::string text = Dump(json, 2);
    // A line break inside a string value is dumped as an escape, so a raw line break followed by
    // this key can only be the top-level member and never text from a name or a number list.
    if (const size_t at = text.find(kDiskListPlaceholder); at != std::string::npos) {
        // Only the last two characters of the match, the "[]", are replaced; the line break,
        // indent and key before them stay.
        text.replace(at + kDiskListPlaceholder.size() - 2, 2, DiskListText(level.allDiskData));
    }
    text.push_back('\n');
    return text;
}

// Either the complete record or an error is returned; the local level is handed over only after
// every field has been read.
LevelReadResult Read(std::string_view json, std::string_view sourceName) {
    JsonResult<nlohmann::json> node = JsonText::Parse(json);
    if (!node) {
        return Failure(sourceName, "not valid JSON: " + node.error);
    }
    NewLevelData level;
    if (std::string error = ReadAssetFields(*node, level); !error.empty()) {
        return Failure(sourceName, error);
    }
    // Only a warning, because the record itself is well formed and can still be loaded and edited.
    if (level.isClipLoadedFromLocal && level.audioClipPath.empty()) {
        Log::Warning(std::string(sourceName) +
                     ": isClipLoadedFromLocal is set but \"audioClip\" names no file");
    }
    return LevelReadResult{std::move(level), {}};
}

LevelReadResult ReadFile(const std::filesystem::path& path) {
    JsonResult<std::string> text = JsonText::ReadFile(path);
    if (!text) {
        return Failure(path.string(), text.error);
    }
    // Read logs its own failures, so its result is passed on without a second report.
    return Read(*text, path.string());
}

}  // namespace LevelAsset

}  // namespace orbitune
