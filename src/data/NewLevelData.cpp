/*
 * Turns a level's eight space-separated number lists into its disk records, and moves the level to
 * and from JSON. JSON input passes through FromJson or FromJsonNode, where LevelJson::ReadShape
 * checks the fields, ApplyJsonShape copies them in and BuildDiskList parses the lists; output goes
 * back through ToJsonShape and ShapeToJson. The lists are the stored form and allDiskData is
 * derived from them, so it has to be rebuilt by SetData after the lists change, including after
 * GenerateDataFromTextFile. Problems are reported as text, and an empty string means success.
 */
#include "data/NewLevelData.h"

#include "data/LevelText.h"
#include "platform/JsonText.h"
#include "platform/Log.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace orbitune {

namespace {

using LevelText::ParseDecimalFloat;
using LevelText::ParseInt32;
using LevelText::Quoted;
using LevelText::SplitAt;

// The import below reads columns up to index 10, so a record needs at least 11. The error text
// there spells the number out, so a change here has to be made in both places.
constexpr size_t kMinTextColumns = 11;
constexpr size_t kQuotedTextLimit = 60;

// One of the eight number lists, split into its pieces.
class NumberList {
  public:
    // Both the name and the pieces are views, not copies. The list's text must stay alive and
    // unchanged while this object is in use, which is why these objects exist only as locals
    // inside one call.
    NumberList(std::string_view name, std::string_view text)
        : _name(name), _pieces(SplitAt(text, ' ')) {}

    // Counts the empty piece after a trailing space too, so callers take one off to get a number
    // of disks.
    size_t PieceCount() const { return _pieces.size(); }

    // Returns an empty string on success, otherwise a message naming the list and the position.
    // Presence is checked first because the index into the pieces is itself unchecked.
    std::string ReadInt(size_t position, int32_t& out) const {
        if (std::string missing = CheckPresent(position); !missing.empty()) {
            return missing;
        }
        if (!ParseInt32(_pieces[position], out)) {
            return Describe(position, "an integer");
        }
        return {};
    }

    std::string ReadFloat(size_t position, float& out) const {
        if (std::string missing = CheckPresent(position); !missing.empty()) {
            return missing;
        }
        if (!ParseDecimalFloat(_pieces[position], out)) {
            return Describe(position, "a decimal number");
        }
        return {};
    }

  private:
    std::string CheckPresent(size_t position) const {
        if (position < _pieces.size()) {
            return {};
        }
        return std::string(_name) + " has no piece at position " + std::to_string(position) +
               " (it has " + std::to_string(_pieces.size()) + ")";
    }

    // Only valid for a position that CheckPresent has accepted, since it quotes the piece found
    // there.
    std::string Describe(size_t position, const char* kind) const {
        return std::string(_name) + " piece at position " + std::to_string(position) + " is not " +
               kind + ": " + Quoted(_pieces[position]);
    }

    std::string_view _name;
    std::vector<std::string_view> _pieces;
};

std::string FieldError(std::string_view key, std::string_view problem) {
    return "field \"" + std::string(key) + "\" " + std::string(problem);
}

std::string Got(const nlohmann::json& value) {
    return ", got " + LevelJson::ValueText(value);
}

// Returns null only when the key is absent. A key whose value is JSON null still gives a pointer,
// so the readers report it as the wrong type and not as missing. The pointer leads into the object
// and is good only as long as that object is.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view key) {
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

// Compact JSON; text that is not valid UTF-8 is written with replacement characters.
std::string DumpCompact(const nlohmann::ordered_json& json, std::string_view what) {
    // The library's default dump throws on invalid UTF-8. The second attempt writes a replacement
    // character instead, so a badly encoded name still gives usable JSON, but that text will not
    // read back as the same bytes.
    try {
        return json.dump();
    } catch (const nlohmann::json::type_error&) {
        Log::Warning(std::string(what) + ": text is not valid UTF-8; invalid bytes replaced");
        return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace

// BuildDiskList does the work and stays silent; this wrapper adds the log entry. FromJsonNode
// calls BuildDiskList directly so that a failure is logged once, with the source name in front.
LevelDataResult NewLevelData::SetData() {
    LevelDataResult result = BuildDiskList();
    if (!result) {
        Log::Error(result.error);
    }
    return result;
}

// Parses disk by disk and stops at the first bad piece. On failure allDiskData keeps the disks
// built before it, so the result must be checked before the list is used.
LevelDataResult NewLevelData::BuildDiskList() {
    // Disks are appended below, so without this a second call would add to the old ones.
    allDiskData.clear();
    const NumberList types("allDiskTypeData", allDiskTypeData);
    const NumberList colors("allDiskColorData", allDiskColorData);
    const NumberList supplyNumbers("allSupplyNumberData", allSupplyNumberData);
    const NumberList supplySpaces("allSupplySpaceData", allSupplySpaceData);
    const NumberList angleAreas("allAngleAreaData", allAngleAreaData);
    const NumberList rotations("allRotationData", allRotationData);
    const NumberList rotationSpeeds("allRotationSpeedData", allRotationSpeedData);
    const NumberList timeStamps("allTimeStampData", allTimeStampData);

    // The trailing space of a well-formed list gives a last empty piece, which is no disk.
    const size_t diskCount = timeStamps.PieceCount() - 1;
    // The time list alone decides how many disks there are. For "0 500 1000 " it has four pieces
    // and gives three disks; without the last space the 1000 would be dropped. Another list that
    // is too short is an error, while its surplus pieces are ignored. The subtraction needs at
    // least one piece, as the count is unsigned.
    allDiskData.reserve(diskCount);
    for (size_t i = 0; i < diskCount; ++i) {
        NewDiskData disk;
        float milliseconds = 0.0f;
        // The chain of checks keeps the first error, so a disk with several bad values is reported
        // by the earliest list in this order.
        std::string error = types.ReadInt(i, disk.type);
        if (error.empty())
            error = colors.ReadInt(i, disk.color);
        if (error.empty())
            error = supplyNumbers.ReadInt(i, disk.supplyNumber);
        if (error.empty())
            error = supplySpaces.ReadInt(i, disk.supplySpace);
        if (error.empty())
            error = angleAreas.ReadInt(i, disk.areaAngle);
        if (error.empty())
            error = rotations.ReadFloat(i, disk.rotation);
        if (error.empty())
            error = rotationSpeeds.ReadFloat(i, disk.rotationIndex);
        if (error.empty())
            error = timeStamps.ReadFloat(i, milliseconds);
        if (!error.empty()) {
            return {"SetData stopped at disk " + std::to_string(i) + ": " + error};
        }
        // The list holds milliseconds and the disk holds seconds: 1500 becomes 1.5.
        disk.timeStamp = milliseconds / 1000.0f;
        allDiskData.push_back(disk);
    }
    return {};
}

// Runs the same checks as BuildDiskList but carries on past errors and leaves allDiskData alone.
// Errors come out list by list, not disk by disk, and a list that is too short adds one entry for
// each position it lacks.
std::vector<std::string> NewLevelData::ListErrors() const {
    const NumberList ints[] = {{"allDiskTypeData", allDiskTypeData},
                               {"allDiskColorData", allDiskColorData},
                               {"allSupplyNumberData", allSupplyNumberData},
                               {"allSupplySpaceData", allSupplySpaceData},
                               {"allAngleAreaData", allAngleAreaData}};
    const NumberList floats[] = {{"allRotationData", allRotationData},
                                 {"allRotationSpeedData", allRotationSpeedData},
                                 {"allTimeStampData", allTimeStampData}};
    // Index 2 must stay the time list, because it sets the disk count just as in BuildDiskList.
    const size_t diskCount = floats[2].PieceCount() - 1;
    std::vector<std::string> errors;
    const auto note = [&errors](std::string error) {
        if (!error.empty()) {
            errors.push_back(std::move(error));
        }
    };
    for (const NumberList& list : ints) {
        for (size_t i = 0; i < diskCount; ++i) {
            int32_t value = 0;
            note(list.ReadInt(i, value));
        }
    }
    for (const NumberList& list : floats) {
        for (size_t i = 0; i < diskCount; ++i) {
            float value = 0.0f;
            note(list.ReadFloat(i, value));
        }
    }
    return errors;
}

LevelDataResult NewLevelData::GenerateDataFromTextFile([[maybe_unused]] std::string data) {
    Log::Info("All text file data is " + allTextFileData);
    const std::vector<std::string_view> records = SplitAt(allTextFileData, 'n');

    // The old lists are emptied before any record is checked, so a failed import does not bring
    // them back; it leaves the records accepted up to that point.
    allDiskTypeData.clear();
    allDiskColorData.clear();
    allSupplyNumberData.clear();
    allSupplySpaceData.clear();
    allRotationData.clear();
    allRotationSpeedData.clear();
    allAngleAreaData.clear();
    allTimeStampData.clear();

    // The space after every value, the last one included, is what lets BuildDiskList take one off
    // the piece count and still see all disks.
    const auto append = [](std::string& list, std::string_view column) {
        list.append(column);
        list.push_back(' ');
    };
    for (size_t r = 0; r < records.size(); ++r) {
        const std::vector<std::string_view> columns = SplitAt(records[r], '\t');
        if (columns.size() < kMinTextColumns) {
            LevelDataResult result{"GenerateDataFromTextFile stopped at record " +
                                   std::to_string(r) + ": it has " +
                                   std::to_string(columns.size()) +
                                   " columns, at least 11 are needed: " + Quoted(records[r])};
            Log::Error(result.error);
            return result;
        }
        // Columns are copied as text without being parsed, so a bad number only shows up when the
        // disks are built. Columns 5, 7 and 8 are not used.
        append(allDiskTypeData, columns[0]);
        append(allTimeStampData, columns[1]);
        append(allDiskColorData, columns[2]);
        append(allRotationData, columns[3]);
        append(allAngleAreaData, columns[4]);
        append(allRotationSpeedData, columns[6]);
        append(allSupplyNumberData, columns[9]);
        append(allSupplySpaceData, columns[10]);
        Log::Info("Data is " + std::string(records[r]));
    }
    return {};
}

// Writes the number lists as they stand; allDiskData plays no part, so disks changed there
// directly would not be saved.
std::string NewLevelData::GetDataInJsonFormat() const {
    const std::string text = DumpCompact(ShapeToJson(ToJsonShape()), "Level \"" + Name + "\"");
    Log::Info("Json Object is " + text);
    return text;
}

// Maps a combination of disk values to an index, with 0 when nothing matches. For example type 2,
// color 3, number 1, space 20 gives 4, and type 1, color 0, number 2, space 45 gives 8. The tests
// within a type exclude one another, so their order does not matter.
int NewLevelData::GetFinalIndex(int type, int color, int supplyNumber, int supplySpace) {
    const bool f = color == 3 && supplyNumber == 1;
    const bool twoWide = color == 0 && supplyNumber == 2 && supplySpace == 45;
    if (type == 1) {
        if (f && supplySpace == 30)
            return 1;
        if (f && supplySpace == 20)
            return 2;
        if (f && supplySpace == 60)
            return 5;
        if (color == 0 && supplyNumber == 0 && supplySpace == 0)
            return 7;
        if (twoWide)
            return 8;
        return 0;
    }
    // Unlike type 1, there is no case here for color, number and space all zero, so that
    // combination gives 0 instead of 7.
    if (type == 2) {
        if (f && supplySpace == 30)
            return 3;
        if (f && supplySpace == 20)
            return 4;
        if (f && supplySpace == 60)
            return 6;
        if (twoWide)
            return 9;
        return 0;
    }
    // These types give 5 whatever the other three values are, the same index as type 1 with a
    // space of 60.
    if (type == 10 || type == 11 || type == 12) {
        return 5;
    }
    return 0;
}

// The values are matched to the struct's fields by position. Many neighbours are strings, so a
// swap here or in the struct would compile and silently exchange two lists.
JsonClassForNewLevelData NewLevelData::ToJsonShape() const {
    return JsonClassForNewLevelData{Name,
                                    Artist_Name,
                                    Image_Link,
                                    Audio_Link,
                                    Clip_Link,
                                    Cost,
                                    NoteTime,
                                    allDiskTypeData,
                                    allDiskColorData,
                                    allSupplyNumberData,
                                    allSupplySpaceData,
                                    allRotationData,
                                    allRotationSpeedData,
                                    allAngleAreaData,
                                    allTimeStampData,
                                    sameSupplySpace,
                                    sameSupplyNumber};
}

// Copies the lists but does not parse them, so allDiskData still shows the earlier lists until
// BuildDiskList runs. A new field has to be added here, in ToJsonShape, in ShapeToJson and in
// ReadShape to survive a save and load.
void NewLevelData::ApplyJsonShape(const JsonClassForNewLevelData& shape) {
    Name = shape.Name;
    Artist_Name = shape.Artist_Name;
    Image_Link = shape.Image_Link;
    Audio_Link = shape.Audio_Link;
    Clip_Link = shape.Clip_Link;
    Cost = shape.Cost;
    NoteTime = shape.NoteTime;
    allDiskTypeData = shape.allDiskTypeData;
    allDiskColorData = shape.allDiskColorData;
    allSupplyNumberData = shape.allSupplyNumberData;
    allSupplySpaceData = shape.allSupplySpaceData;
    allRotationData = shape.allRotationData;
    allRotationSpeedData = shape.allRotationSpeedData;
    allAngleAreaData = shape.allAngleAreaData;
    allTimeStampData = shape.allTimeStampData;
    sameSupplySpace = shape.sameSupplySpace;
    sameSupplyNumber = shape.sameSupplyNumber;
}

nlohmann::ordered_json NewLevelData::ShapeToJson(const JsonClassForNewLevelData& shape) {
    // The ordered type keeps insertion order, so the order of the assignments is the order of the
    // keys in the written text.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["Name"] = shape.Name;
    json["Artist_Name"] = shape.Artist_Name;
    json["Image_Link"] = shape.Image_Link;
    json["Audio_Link"] = shape.Audio_Link;
    json["Clip_Link"] = shape.Clip_Link;
    json["Cost"] = shape.Cost;
    json["NoteTime"] = LevelJson::FloatToJson(shape.NoteTime);
    json["allDiskTypeData"] = shape.allDiskTypeData;
    json["allDiskColorData"] = shape.allDiskColorData;
    json["allSupplyNumberData"] = shape.allSupplyNumberData;
    json["allSupplySpaceData"] = shape.allSupplySpaceData;
    json["allRotationData"] = shape.allRotationData;
    json["allRotationSpeedData"] = shape.allRotationSpeedData;
    json["allAngleAreaData"] = shape.allAngleAreaData;
    json["allTimeStampData"] = shape.allTimeStampData;
    json["sameSupplySpace"] = shape.sameSupplySpace;
    json["sameSupplyNumber"] = shape.sameSupplyNumber;
    return json;
}

// Handles only the parsing step; a syntax error is logged and returned with the source name, and
// everything else is left to FromJsonNode, which can also be given an already parsed record.
LevelReadResult NewLevelData::FromJson(std::string_view jsonText, std::string_view sourceName) {
    JsonResult<nlohmann::json> node = JsonText::Parse(jsonText);
    if (!node) {
        LevelReadResult result{std::nullopt,
                               std::string(sourceName) + ": not valid JSON: " + node.error};
        Log::Error(result.error);
        return result;
    }
    return FromJsonNode(*node, sourceName);
}

LevelReadResult NewLevelData::FromJsonNode(const nlohmann::json& node,
                                           std::string_view sourceName) {
    const auto fail = [&](std::string_view problem) {
        LevelReadResult result{std::nullopt, std::string(sourceName) + ": " + std::string(problem)};
        Log::Error(result.error);
        return result;
    };
    if (!node.is_object()) {
        return fail("a level record must be a JSON object" + Got(node));
    }
    JsonClassForNewLevelData shape;
    if (std::string error = LevelJson::ReadShape(node, shape); !error.empty()) {
        return fail(error);
    }
    // The level is built in a local and handed out only once its lists parse, so a caller gets
    // either a complete level or an error, never a half-filled record.
    NewLevelData level;
    level.ApplyJsonShape(shape);
    if (LevelDataResult built = level.BuildDiskList(); !built) {
        return fail(built.error);
    }
    return LevelReadResult{std::move(level), {}};
}

namespace LevelJson {

// Like the other readers here, it writes to the output only on success and otherwise leaves it as
// it was.
std::string ReadString(const nlohmann::json& object, std::string_view key, std::string& out) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr) {
        return FieldError(key, "is missing");
    }
    if (!value->is_string()) {
        return FieldError(key, "must be a string" + Got(*value));
    }
    out = value->get<std::string>();
    return {};
}

std::string ReadBool(const nlohmann::json& object, std::string_view key, bool& out) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr) {
        return FieldError(key, "is missing");
    }
    if (!value->is_boolean()) {
        return FieldError(key, "must be true or false" + Got(*value));
    }
    out = value->get<bool>();
    return {};
}

std::string ReadInt32(const nlohmann::json& object, std::string_view key, int32_t& out) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr) {
        return FieldError(key, "is missing");
    }
    // A number written with a fraction, such as 3.0, is stored as floating point and is refused
    // here, even though its value is whole.
    if (!value->is_number_integer()) {
        return FieldError(key, "must be an integer" + Got(*value));
    }
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    // Non-negative integers are parsed as unsigned and need their own comparison. Read as signed,
    // 18446744073709551615 would turn into -1 and pass the range check.
    const bool inRange = value->is_number_unsigned()
                             ? value->get<uint64_t>() <= static_cast<uint64_t>(highest)
                             : value->get<int64_t>() >= lowest && value->get<int64_t>() <= highest;
    if (!inRange) {
        return FieldError(key, "is outside the int32 range" + Got(*value));
    }
    out = static_cast<int32_t>(value->get<int64_t>());
    return {};
}

std::string ReadFloat(const nlohmann::json& object, std::string_view key, float& out) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr) {
        return FieldError(key, "is missing");
    }
    if (!value->is_number()) {
        return FieldError(key, "must be a number" + Got(*value));
    }
    // Anything below the midpoint between the largest float and 2^128 rounds to a finite float.
    constexpr double kFloatLimit = 0x1.ffffffp+127;
    const double number = value->get<double>();
    // Written as a negated "less than" so that NaN is refused too. The limit itself is excluded
    // because it would round up to infinity; 3.5e38, for instance, is rejected before the cast.
    if (!(std::fabs(number) < kFloatLimit)) {
        return FieldError(key, "is outside the float range" + Got(*value));
    }
    out = static_cast<float>(number);
    return {};
}

// Every key listed is required, and keys not listed are ignored. Reading stops at the first
// problem, with the fields before it already filled in, so the shape should be dropped on error,
// as FromJsonNode does.
std::string ReadShape(const nlohmann::json& object, JsonClassForNewLevelData& out) {
    std::string error = ReadString(object, "Name", out.Name);
    if (error.empty())
        error = ReadString(object, "Artist_Name", out.Artist_Name);
    if (error.empty())
        error = ReadString(object, "Image_Link", out.Image_Link);
    if (error.empty())
        error = ReadString(object, "Audio_Link", out.Audio_Link);
    if (error.empty())
        error = ReadString(object, "Clip_Link", out.Clip_Link);
    if (error.empty())
        error = ReadInt32(object, "Cost", out.Cost);
    if (error.empty())
        error = ReadFloat(object, "NoteTime", out.NoteTime);
    if (error.empty())
        error = ReadString(object, "allDiskTypeData", out.allDiskTypeData);
    if (error.empty())
        error = ReadString(object, "allDiskColorData", out.allDiskColorData);
    if (error.empty())
        error = ReadString(object, "allSupplyNumberData", out.allSupplyNumberData);
    if (error.empty())
        error = ReadString(object, "allSupplySpaceData", out.allSupplySpaceData);
    if (error.empty())
        error = ReadString(object, "allRotationData", out.allRotationData);
    if (error.empty())
        error = ReadString(object, "allRotationSpeedData", out.allRotationSpeedData);
    if (error.empty())
        error = ReadString(object, "allAngleAreaData", out.allAngleAreaData);
    if (error.empty())
        error = ReadString(object, "allTimeStampData", out.allTimeStampData);
    if (error.empty())
        error = ReadInt32(object, "sameSupplySpace", out.sameSupplySpace);
    if (error.empty())
        error = ReadInt32(object, "sameSupplyNumber", out.sameSupplyNumber);
    return error;
}

std::string ValueText(const nlohmann::json& value) {
    // Invalid UTF-8 is replaced here because this text goes into error messages, and a throw would
    // hide the real problem.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The limit counts bytes and keeps a message short even when the wrong value is a large array
    // or object.
    if (text.size() > kQuotedTextLimit) {
        text = text.substr(0, kQuotedTextLimit) + "...";
    }
    return text;
}

// Gives a pointer into the object instead of a copy, so the object must outlive its use.
std::string ReadArray(const nlohmann::json& object, std::string_view key,
                      const nlohmann::json*& out) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr) {
        return FieldError(key, "is missing");
    }
    if (!value->is_array()) {
        return FieldError(key, "must be an array" + Got(*value));
    }
    out = value;
    return {};
}

// Widening a float directly would show its rounding: 0.1f would be written as 0.10000000149011612.
// Going through the shortest text that identifies the float and reading that as a double gives
// 0.1, which still converts back to the same float.
nlohmann::ordered_json FloatToJson(float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double shortest = value;
    // The text has no terminating zero, so the end pointer from the write marks where to stop. The
    // starting value above stays in place if nothing can be read.
    std::from_chars(text, written.ptr, shortest);
    return shortest;
}

}  // namespace LevelJson

}  // namespace orbitune
