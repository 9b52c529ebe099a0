#pragma once

#include "data/JsonClassForNewLevelData.h"
#include "data/NewDiskData.h"
#include "platform/JsonResult.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class AudioClip;
class NewLevelData;
// A level record read from JSON, or the reason it could not be read.
using LevelReadResult = JsonResult<NewLevelData>;

// Outcome of an authoring operation on a level record: success, or why it stopped.
struct LevelDataResult {
    std::string error;  // empty on success

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// One song: its catalogue data and its level. The eight number lists (each number
// followed by one space) are the level's source form; SetData builds allDiskData from
// them, and the asset stores both. While the game runs only allDiskData is read.
class NewLevelData {
  public:
    bool isClipLoadedFromLocal = false;  // audio packed with the game rather than downloaded
    bool isDataLoaded = false;           // offered by the game (a prefix of the catalogue)
    std::string Name;                    // title; also the look-up key of the level
    std::string Artist_Name;
    std::string Image_Link;
    std::string Audio_Link;
    std::shared_ptr<AudioClip> audioClip;  // packed audio, once decoded by the loader
    std::string audioClipPath;             // packed MP3, relative to assets/ (empty: none)
    std::string Clip_Link;
    int32_t Cost = 0;              // price in diamonds
    float NoteTime = 0.0f;         // seconds a disk flies from its spawn point to the ball
    int32_t sameSupplySpace = 0;   // negative: every disk uses minus this as supplySpace
    int32_t sameSupplyNumber = 0;  // negative: every disk uses minus this as supplyNumber
    std::vector<NewDiskData> allDiskData;
    std::string allDiskTypeData;
    std::string allDiskColorData;
    std::string allSupplyNumberData;
    std::string allSupplySpaceData;
    std::string allRotationData;
    std::string allRotationSpeedData;
    std::string allAngleAreaData;
    std::string allTimeStampData;  // milliseconds
    std::string allTextFileData;   // tab-separated authoring text, records split by 'n'
    // The designer's saved edit the level was read from, played instead of the bundled
    // level (empty: the bundled level); not stored in any form.
    std::string editedCopy;

    // Rebuilds allDiskData from the eight lists; the time-stamp list decides the count.
    // A bad or missing piece stops at that disk (earlier disks stay) and is logged.
    LevelDataResult SetData();

    // Every problem SetData would meet, not only the first: each names the list, the
    // position and the text. Empty when the lists parse.
    std::vector<std::string> ListErrors() const;

    // Rebuilds the eight lists from allTextFileData; the argument is not used. A record
    // with fewer than 11 columns stops it; what was appended before stays.
    LevelDataResult GenerateDataFromTextFile(std::string data);

    // The record in its compact JSON exchange form.
    std::string GetDataInJsonFormat() const;

    // Classifies a disk's parameters into 0..9.
    static int GetFinalIndex(int type, int color, int supplyNumber, int supplySpace);

    JsonClassForNewLevelData ToJsonShape() const;
    void ApplyJsonShape(const JsonClassForNewLevelData& shape);

    // The exchange form as a JSON object, keys in the shape's order.
    static nlohmann::ordered_json ShapeToJson(const JsonClassForNewLevelData& shape);

    // Reads the exchange form and rebuilds the disk list with SetData. Errors name the
    // source and what is wrong, and are logged.
    static LevelReadResult FromJson(std::string_view jsonText, std::string_view sourceName);
    static LevelReadResult FromJsonNode(const nlohmann::json& node, std::string_view sourceName);

  private:
    LevelDataResult BuildDiskList();
};

// Typed reads of one member of a JSON object, shared by the readers of the exchange
// form and of the level asset. Each returns an empty text on success, else what is wrong.
namespace LevelJson {
std::string ReadString(const nlohmann::json& object, std::string_view key, std::string& out);
std::string ReadBool(const nlohmann::json& object, std::string_view key, bool& out);
std::string ReadInt32(const nlohmann::json& object, std::string_view key, int32_t& out);
std::string ReadFloat(const nlohmann::json& object, std::string_view key, float& out);
// Points out at the member, which must be an array.
std::string ReadArray(const nlohmann::json& object, std::string_view key,
                      const nlohmann::json*& out);
std::string ReadShape(const nlohmann::json& object, JsonClassForNewLevelData& out);
// Short text of a JSON value for error messages.
std::string ValueText(const nlohmann::json& value);
// A float as the JSON number with the shortest text that reads back to the same float.
nlohmann::ordered_json FloatToJson(float value);
}  // namespace LevelJson

}  // namespace orbitune
