/*
 * Reads a level from any of three written forms (tab-separated text, exchange JSON, asset JSON),
 * writes it in a chosen one, and lists the fields a form would lose. Reading picks the form from
 * the content, then fills one outcome with the level, its errors and a readable flag. Problems in
 * the lists are collected as errors but do not clear that flag, so a caller has to look at both. A
 * level holds its disks as parallel lists and may also hold the text they came from, so several
 * helpers decide whether that text says more than the lists do. The loss check writes a level,
 * reads it back and compares the two.
 */
#include "LevelForms.h"

#include "data/LevelAsset.h"
#include "data/LevelChecks.h"
#include "data/LevelText.h"
#include "platform/JsonText.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cstring>

namespace orbitune::leveltool {

namespace {

constexpr size_t TextColumns = 11;

// With source "a.txt", both "bad" and "a.txt: bad" come out as "a.txt: bad".
std::string Prefixed(std::string_view source, const std::string& problem) {
    // The readers name the source themselves; keep one name.
    if (problem.rfind(std::string(source) + ": ", 0) == 0) {
        return problem;
    }
    return std::string(source) + ": " + problem;
}

void AddListErrors(const NewLevelData& level, std::string_view source, LevelReadOutcome& out) {
    for (const std::string& error : level.ListErrors()) {
        out.errors.push_back(Prefixed(source, error));
    }
}

// The text the lists give, one record per disk: type, time (ms), colour, rotation, area, -,
// rotation speed, -, -, obstacle count, obstacle gap.
std::string TextFromLists(const NewLevelData& level) {
    const std::vector<std::string_view> types = LevelText::SplitAt(level.allDiskTypeData, ' ');
    const std::vector<std::string_view> times = LevelText::SplitAt(level.allTimeStampData, ' ');
    const std::vector<std::string_view> colors = LevelText::SplitAt(level.allDiskColorData, ' ');
    const std::vector<std::string_view> rotations = LevelText::SplitAt(level.allRotationData, ' ');
    const std::vector<std::string_view> areas = LevelText::SplitAt(level.allAngleAreaData, ' ');
    const std::vector<std::string_view> speeds =
        LevelText::SplitAt(level.allRotationSpeedData, ' ');
    const std::vector<std::string_view> numbers =
        LevelText::SplitAt(level.allSupplyNumberData, ' ');
    const std::vector<std::string_view> spaces = LevelText::SplitAt(level.allSupplySpaceData, ' ');
    // An entry missing from a shorter list is written as "0", so lists of unequal length still
    // give complete records.
    const auto at = [](const std::vector<std::string_view>& list, size_t i) {
        return i < list.size() ? std::string(list[i]) : std::string("0");
    };
    std::string text;
    // The time list sets the number of records. It ends with a space, so the last piece after
    // splitting is empty and is left out: "0 500 " splits into three pieces and gives two records.
    // Writing i + 1 < size also keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < times.size(); ++i) {
        // The separator is the letter n itself, not a line break; ReadText splits at the same
        // letter.
        text += i == 0 ? "" : "n";
        // Ten tabs make the eleven columns that TextColumns asks for. Counted from 0, columns 5, 7
        // and 8 are left blank.
        text += fmt::format("{}\t{}\t{}\t{}\t{}\t\t{}\t\t\t{}\t{}", at(types, i), at(times, i),
                            at(colors, i), at(rotations, i), at(areas, i), at(speeds, i),
                            at(numbers, i), at(spaces, i));
    }
    return text;
}

// Compares the lists as text, so "1" and "1.0" count as different. The built disk list and the
// authoring text are not part of the comparison.
bool SameLists(const NewLevelData& a, const NewLevelData& b) {
    return a.allDiskTypeData == b.allDiskTypeData && a.allDiskColorData == b.allDiskColorData &&
           a.allSupplyNumberData == b.allSupplyNumberData &&
           a.allSupplySpaceData == b.allSupplySpaceData && a.allRotationData == b.allRotationData &&
           a.allRotationSpeedData == b.allRotationSpeedData &&
           a.allAngleAreaData == b.allAngleAreaData && a.allTimeStampData == b.allTimeStampData;
}

// The authoring text when it says more than the lists (columns the game does not read,
// its own number texts); empty when it is just the lists written out.
std::string OwnText(const NewLevelData& level) {
    // The comparison is exact, so a single changed character is enough for the text to be kept as
    // the level's own.
    return level.allTextFileData == TextFromLists(level) ? std::string() : level.allTextFileData;
}

// True when the authoring text builds exactly these lists, so it can stand for them.
bool TextGivesLists(const NewLevelData& level) {
    if (level.allTextFileData.empty()) {
        return false;
    }
    // The lists are rebuilt in a scratch level, which leaves the one passed in untouched.
    NewLevelData built;
    built.allTextFileData = level.allTextFileData;
    return built.GenerateDataFromTextFile("") && SameLists(built, level);
}

// Every record of the text form is checked, not only the first short one.
void ReadText(std::string_view content, std::string_view source, LevelReadOutcome& out) {
    // A text file ends with a line break; the form itself has none.
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
        content.remove_suffix(1);
    }
    const std::vector<std::string_view> records = LevelText::SplitAt(content, 'n');
    for (size_t r = 0; r < records.size(); ++r) {
        const size_t columns = LevelText::SplitAt(records[r], '\t').size();
        // The record after a final letter n is empty; the game's reader stops there too.
        if (columns < TextColumns && !(r + 1 == records.size() && records[r].empty())) {
            // Records are numbered from 0 in the message.
            out.errors.push_back(
                fmt::format("{}: text record {} has {} columns, at least {} are "
                            "needed: {}",
                            source, r, columns, TextColumns, LevelText::Quoted(records[r])));
        }
    }
    // Build the lists from the records that have their columns.
    std::string usable;
    for (size_t r = 0; r < records.size(); ++r) {
        if (LevelText::SplitAt(records[r], '\t').size() >= TextColumns) {
            // Short records are dropped and the rest joined again, so later disks move up: if
            // record 1 of three is short, record 2 becomes the second disk. Record numbers in the
            // errors refer to the original text, not to the lists.
            usable += usable.empty() ? "" : "n";
            usable += records[r];
        }
    }
    NewLevelData built;
    built.allTextFileData = usable;
    if (!usable.empty()) {
        built.GenerateDataFromTextFile("");
    }
    // The whole content goes back in, short records included, and is kept only if it differs from
    // the lists written out. This has to follow the building of the lists, since OwnText compares
    // against them.
    built.allTextFileData = std::string(content);
    built.allTextFileData = OwnText(built);
    out.level = std::move(built);
    AddListErrors(out.level, source, out);
    out.level.SetData();
    // Set even when errors were added above: text is always taken as readable, and its faults are
    // in the error list.
    out.readable = true;
}

}  // namespace

// Names are matched exactly, in lower case. On an unknown name the result is false and out keeps
// its old value.
bool ParseForm(std::string_view name, LevelForm& out) {
    if (name == "text") {
        out = LevelForm::Text;
    } else if (name == "json") {
        out = LevelForm::Json;
    } else if (name == "asset") {
        out = LevelForm::Asset;
    } else {
        return false;
    }
    return true;
}

LevelForm DetectForm(std::string_view content) {
    const JsonResult<nlohmann::json> node = JsonText::Parse(content);
    if (!node || !node->is_object()) {
        // Content that does not parse but starts with a brace is still taken as JSON, so the
        // reader reports one JSON error and not a column error for each piece of text. Other
        // content, even a valid JSON array, is treated as the text form.
        const size_t first = content.find_first_not_of(" \t\r\n");
        const bool looksJson = first != std::string_view::npos && content[first] == '{';
        return looksJson ? LevelForm::Json : LevelForm::Text;
    }
    // The stored disk list is what tells an asset from the exchange form; no other key is looked
    // at.
    return node->contains("allDiskData") ? LevelForm::Asset : LevelForm::Json;
}

LevelReadOutcome ReadAnyForm(std::string_view content, std::string_view sourceName) {
    LevelReadOutcome out;
    const LevelForm form = DetectForm(content);
    if (form == LevelForm::Text) {
        ReadText(content, sourceName, out);
        return out;
    }
    if (form == LevelForm::Asset) {
        LevelReadResult asset = LevelAsset::Read(content, sourceName);
        if (!asset) {
            // Returning here leaves readable unset, which separates a file that could not be read
            // from one that was read with errors.
            out.errors.push_back(Prefixed(sourceName, asset.error));
            return out;
        }
        out.level = std::move(*asset);
        AddListErrors(out.level, sourceName, out);
        // The asset form brings its own stored disk list, so that list is checked as it stands.
        // The other two branches call SetData instead.
        for (const LevelProblem& problem : LevelChecks::CheckStoredList(out.level)) {
            out.errors.push_back(Prefixed(sourceName, problem.message));
        }
        out.readable = true;
        return out;
    }
    // The exchange form: read its fields, then report every list problem.
    const JsonResult<nlohmann::json> node = JsonText::Parse(content);
    // Reached for content that starts with a brace but is broken. The parse is repeated because
    // DetectForm hands back only the form.
    if (!node) {
        out.errors.push_back(Prefixed(sourceName, "not valid JSON: " + node.error));
        return out;
    }
    if (!node->is_object()) {
        out.errors.push_back(Prefixed(sourceName, "a level record must be a JSON object"));
        return out;
    }
    JsonClassForNewLevelData shape;
    // An empty string means the shape was read; otherwise the text is the reason, and the level is
    // left unfilled.
    if (std::string error = LevelJson::ReadShape(*node, shape); !error.empty()) {
        out.errors.push_back(Prefixed(sourceName, error));
        return out;
    }
    out.level.ApplyJsonShape(shape);
    AddListErrors(out.level, sourceName, out);
    out.level.SetData();
    out.readable = true;
    return out;
}

std::string WriteForm(const NewLevelData& level, LevelForm form) {
    switch (form) {
        case LevelForm::Json:
            return level.GetDataInJsonFormat() + "\n";
        case LevelForm::Asset:
            return LevelAsset::Write(level);
        case LevelForm::Text:
            break;
    }
    // The level's own text is preferred when it rebuilds the same lists, because it may hold
    // columns the lists lack. Otherwise the text is made from the lists. ReadText strips the added
    // line break again.
    return (TextGivesLists(level) ? level.allTextFileData : TextFromLists(level)) + "\n";
}

// Finds losses by a real round trip, so it follows any change in the readers or writers. If the
// written form cannot be read back, the comparison runs against a level that was not filled, and
// the fields that differ from it are reported.
std::vector<std::string> LostFields(const NewLevelData& level, LevelForm form) {
    const LevelReadOutcome back = ReadAnyForm(WriteForm(level, form), "round trip");
    const NewLevelData& b = back.level;
    std::vector<std::string> lost;
    const auto check = [&lost](bool same, const char* field) {
        if (!same) {
            lost.emplace_back(field);
        }
    };
    check(level.isClipLoadedFromLocal == b.isClipLoadedFromLocal, "isClipLoadedFromLocal");
    check(level.isDataLoaded == b.isDataLoaded, "isDataLoaded");
    check(level.Name == b.Name, "Name");
    check(level.Artist_Name == b.Artist_Name, "Artist_Name");
    check(level.Image_Link == b.Image_Link, "Image_Link");
    check(level.Audio_Link == b.Audio_Link, "Audio_Link");
    // Reported as audioClip, although the member compared is audioClipPath.
    check(level.audioClipPath == b.audioClipPath, "audioClip");
    check(level.Clip_Link == b.Clip_Link, "Clip_Link");
    check(level.Cost == b.Cost, "Cost");
    // Bit for bit: a NaN flight time is kept as such.
    check(std::memcmp(&level.NoteTime, &b.NoteTime, sizeof(float)) == 0, "NoteTime");
    check(level.sameSupplySpace == b.sameSupplySpace, "sameSupplySpace");
    check(level.sameSupplyNumber == b.sameSupplyNumber, "sameSupplyNumber");
    check(level.allDiskData == b.allDiskData, "allDiskData");
    check(level.allDiskTypeData == b.allDiskTypeData, "allDiskTypeData");
    check(level.allDiskColorData == b.allDiskColorData, "allDiskColorData");
    check(level.allSupplyNumberData == b.allSupplyNumberData, "allSupplyNumberData");
    check(level.allSupplySpaceData == b.allSupplySpaceData, "allSupplySpaceData");
    check(level.allRotationData == b.allRotationData, "allRotationData");
    check(level.allRotationSpeedData == b.allRotationSpeedData, "allRotationSpeedData");
    check(level.allAngleAreaData == b.allAngleAreaData, "allAngleAreaData");
    check(level.allTimeStampData == b.allTimeStampData, "allTimeStampData");
    // Compares only what the text adds to the lists. Text that merely repeats them can be made
    // again, so dropping it is not a loss.
    check(OwnText(level) == OwnText(b), "allTextFileData");
    return lost;
}

// The names match those ParseForm accepts, so the two must change together. Asset leaves the
// switch and takes the last return, which gives every path a value.
const char* FormName(LevelForm form) {
    switch (form) {
        case LevelForm::Text:
            return "text";
        case LevelForm::Json:
            return "json";
        case LevelForm::Asset:
            break;
    }
    return "asset";
}

}  // namespace orbitune::leveltool
