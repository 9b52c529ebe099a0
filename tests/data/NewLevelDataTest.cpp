/*
 * Tests how a level's text data becomes disks and how the record travels as JSON.
 * GenerateDataFromTextFile splits the authoring text into eight number lists, SetData turns those
 * lists into allDiskData, and GetDataInJsonFormat and FromJson carry the lists, but not the disks,
 * through a compact JSON object. The two parsing steps keep what they built before the first bad
 * piece and report where they stopped, so the tables give both the partial result and the exact
 * message. Lists, LevelWith and ThreeDisks supply good input from which a case changes one part.
 */
#include "data/NewLevelData.h"
#include "platform/JsonSerializer.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace orbitune;

namespace {

// The eight number lists of a level, in the order the disk fields are read.
struct Lists {
    // The tables fill this struct by position, so reordering the members would silently feed texts
    // to the wrong lists. Angle areas come before rotations here, as areaAngle comes before
    // rotation in NewDiskData.
    std::string types, colors, supplyNumbers, supplySpaces, angleAreas, rotations, speeds, stamps;
};

// Copies the eight lists only; allDiskData stays as constructed until a test calls SetData.
NewLevelData LevelWith(const Lists& lists) {
    NewLevelData level;
    level.allDiskTypeData = lists.types;
    level.allDiskColorData = lists.colors;
    level.allSupplyNumberData = lists.supplyNumbers;
    level.allSupplySpaceData = lists.supplySpaces;
    level.allAngleAreaData = lists.angleAreas;
    level.allRotationData = lists.rotations;
    level.allRotationSpeedData = lists.speeds;
    level.allTimeStampData = lists.stamps;
    return level;
}

// Three well-formed disks; cases change one list.
Lists ThreeDisks() {
    // A space follows the last number of each list too. In the time stamps that final space is
    // what makes the last disk count: "500 1000 1500 " gives three disks, and without it there
    // would be two.
    return {"1 2 10 ",     "3 0 5 ",      "1 2 5 ",   "30 45 5 ",
            "90 120 360 ", "0 12.5 -90 ", "1 0.5 2 ", "500 1000 1500 "};
}

struct SetDataCase {
    // Also used as the test's name suffix, so it must be unique within the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    Lists lists;
    // Its length is also the expected number of disks, including those kept when SetData stops
    // early.
    std::vector<float> stamps;  // seconds of the disks built, in order
    std::string error;          // empty: success
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const SetDataCase& c, std::ostream* os) {
    *os << c.name;
}

class SetDataTest : public ::testing::TestWithParam<SetDataCase> {};

TEST_P(SetDataTest, BuildsDisksUpToTheFirstBadPiece) {
    const SetDataCase& c = GetParam();
    NewLevelData level = LevelWith(c.lists);
    // Four is more than a case here ever builds, so disks left over from before would show up in
    // the size check.
    level.allDiskData.assign(4, NewDiskData{});  // whatever was there before goes
    LogCapture log;

    const LevelDataResult result = level.SetData();

    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.ok(), c.error.empty());
    // A failure has to reach both the caller and the log, with the same text.
    EXPECT_EQ(log.Contains(c.error), !c.error.empty());
    // Stops the test on a wrong size, since the loop below would otherwise index past the end of
    // the shorter vector.
    ASSERT_EQ(level.allDiskData.size(), c.stamps.size());
    for (size_t i = 0; i < c.stamps.size(); ++i) {
        EXPECT_FLOAT_EQ(level.allDiskData[i].timeStamp, c.stamps[i]) << "disk " << i;
    }
}

// The member pointer picks the one list to replace, so a case shows just the text that matters and
// the other seven stay well formed.
Lists With(std::string Lists::*list, std::string text) {
    Lists lists = ThreeDisks();
    lists.*list = std::move(text);
    return lists;
}

// The time stamps set the number of disks: what follows their last space is not counted, so "500
// 1000 1500" gives two disks and "" gives none. Extra pieces in the other lists are ignored, but a
// missing one stops SetData: colors "3 0" have two pieces, so disk 2 finds nothing at position 2.
// Two spaces in a row enclose an empty piece, which is an error and is not skipped. A tab does not
// split, so "1\t2" is one bad piece. 2147483648 is one above the int32 maximum. Exponents, inf and
// nan are refused although common float parsers accept them.
INSTANTIATE_TEST_SUITE_P(
    Lists, SetDataTest,
    ::testing::Values(
        SetDataCase{"WellFormed", ThreeDisks(), {0.5f, 1.0f, 1.5f}, ""},
        SetDataCase{"EmptyTimeStampsGiveNoDisks", With(&Lists::stamps, ""), {}, ""},
        SetDataCase{"MissingTrailingSpaceLosesLastDisk",
                    With(&Lists::stamps, "500 1000 1500"),
                    {0.5f, 1.0f},
                    ""},
        SetDataCase{"ZeroAndMilliseconds", With(&Lists::stamps, "0 1500 "), {0.0f, 1.5f}, ""},
        SetDataCase{"LongerListsIgnoreExtras",
                    With(&Lists::types, "1 2 10 7 8 9 "),
                    {0.5f, 1.0f, 1.5f},
                    ""},
        SetDataCase{
            "SignsAccepted", With(&Lists::rotations, "+1.5 -2 +0 "), {0.5f, 1.0f, 1.5f}, ""},
        SetDataCase{"IntegerListRejectsFraction",
                    With(&Lists::colors, "3 1.5 5 "),
                    {0.5f},
                    "SetData stopped at disk 1: allDiskColorData piece at position 1 is not an "
                    "integer: \"1.5\""},
        SetDataCase{"EmptyPieceInMiddle",
                    With(&Lists::types, "1  10 "),
                    {0.5f},
                    "SetData stopped at disk 1: allDiskTypeData piece at position 1 is not an "
                    "integer: \"\""},
        SetDataCase{"NotANumber",
                    With(&Lists::supplySpaces, "abc 45 5 "),
                    {},
                    "SetData stopped at disk 0: allSupplySpaceData piece at position 0 is not "
                    "an integer: \"abc\""},
        SetDataCase{"IntegerOverflow",
                    With(&Lists::angleAreas, "90 120 2147483648 "),
                    {0.5f, 1.0f},
                    "SetData stopped at disk 2: allAngleAreaData piece at position 2 is not an "
                    "integer: \"2147483648\""},
        SetDataCase{"DoubleSign",
                    With(&Lists::supplyNumbers, "1 +-2 5 "),
                    {0.5f},
                    "SetData stopped at disk 1: allSupplyNumberData piece at position 1 is not "
                    "an integer: \"+-2\""},
        SetDataCase{"ShorterListHasNoPiece",
                    With(&Lists::colors, "3 0"),
                    {0.5f, 1.0f},
                    "SetData stopped at disk 2: allDiskColorData has no piece at position 2 (it "
                    "has 2)"},
        SetDataCase{"FloatRejectsComma",
                    With(&Lists::speeds, "1 0,5 2 "),
                    {0.5f},
                    "SetData stopped at disk 1: allRotationSpeedData piece at position 1 is not "
                    "a decimal number: \"0,5\""},
        SetDataCase{"FloatRejectsExponent",
                    With(&Lists::rotations, "0 1e3 -90 "),
                    {0.5f},
                    "SetData stopped at disk 1: allRotationData piece at position 1 is not a "
                    "decimal number: \"1e3\""},
        SetDataCase{"FloatRejectsInfinity",
                    With(&Lists::rotations, "0 inf -90 "),
                    {0.5f},
                    "SetData stopped at disk 1: allRotationData piece at position 1 is not a "
                    "decimal number: \"inf\""},
        SetDataCase{"FloatRejectsNan",
                    With(&Lists::stamps, "500 nan 1500 "),
                    {0.5f},
                    "SetData stopped at disk 1: allTimeStampData piece at position 1 is not a "
                    "decimal number: \"nan\""},
        SetDataCase{"DoubleSpaceInTimeStamps",
                    With(&Lists::stamps, "500  1500 "),
                    {0.5f},
                    "SetData stopped at disk 1: allTimeStampData piece at position 1 is not a "
                    "decimal number: \"\""},
        SetDataCase{"TabIsNoSeparator",
                    With(&Lists::types, "1\t2 10 "),
                    {},
                    "SetData stopped at disk 0: allDiskTypeData piece at position 0 is not an "
                    "integer: \"1\t2\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetDataFields, EachListFillsItsField) {
    // The first disk has a different value in each field, so two swapped lists cannot cancel out,
    // and its type and color sit at both ends of the int32 range. "-.5" and "2." show that digits
    // on one side of the decimal point are enough. The stamp 1500.5 keeps its fraction of a
    // millisecond and becomes 1.5005 seconds.
    NewLevelData level = LevelWith({"-2147483648 2 ", "2147483647 0 ", "1 2 ", "30 45 ", "90 360 ",
                                    "12.5 -.5 ", "2. 0.25 ", "0 1500.5 "});
    ASSERT_TRUE(level.SetData());
    ASSERT_EQ(level.allDiskData.size(), 2u);
    const NewDiskData first{std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max(),
                            1,
                            30,
                            90,
                            12.5f,
                            2.0f,
                            0.0f};
    EXPECT_EQ(level.allDiskData[0], first);
    const NewDiskData& second = level.allDiskData[1];
    EXPECT_EQ(second.type, 2);
    EXPECT_EQ(second.areaAngle, 360);
    EXPECT_FLOAT_EQ(second.rotation, -0.5f);
    EXPECT_FLOAT_EQ(second.rotationIndex, 0.25f);
    EXPECT_FLOAT_EQ(second.timeStamp, 1.5005f);
}

// Columns 0..10 of one authoring record; 5, 7 and 8 are not read.
std::string Record(const std::string& type, const std::string& ms, const std::string& extra = "") {
    // After type and milliseconds come color 3, rotation 45.5, angle area 90, rotation speed 2 in
    // column 6, supply number 1 in column 9 and supply space 30 in column 10. The filler letters
    // must not include n, because that letter separates records. A non-empty extra should start
    // with a tab, or it would become part of column 10.
    return type + "\t" + ms + "\t3\t45.5\t90\tx\t2\ty\tz\t1\t30" + extra;
}

struct TextCase {
    const char* name;
    std::string text;
    Lists lists;                           // the eight lists afterwards
    std::string error;                     // empty: success
    // Holds accepted records only. A record with too few columns gets the error line and no "Data
    // is " line.
    std::vector<std::string> recordLines;  // "Data is " lines, in order
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class GenerateDataTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(GenerateDataTest, BuildsListsRecordByRecord) {
    const TextCase& c = GetParam();
    // Starts from filled lists so that appending in place of replacing would show in the
    // comparisons.
    NewLevelData level = LevelWith(ThreeDisks());  // replaced, not appended to
    level.allTextFileData = c.text;
    level.allDiskData.assign(2, NewDiskData{});
    LogCapture log;

    // The argument has no effect on the result: the text comes from allTextFileData, which the
    // test set above.
    const LevelDataResult result = level.GenerateDataFromTextFile("ignored");

    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(level.allDiskTypeData, c.lists.types);
    EXPECT_EQ(level.allTimeStampData, c.lists.stamps);
    EXPECT_EQ(level.allDiskColorData, c.lists.colors);
    EXPECT_EQ(level.allRotationData, c.lists.rotations);
    EXPECT_EQ(level.allAngleAreaData, c.lists.angleAreas);
    EXPECT_EQ(level.allRotationSpeedData, c.lists.speeds);
    EXPECT_EQ(level.allSupplyNumberData, c.lists.supplyNumbers);
    EXPECT_EQ(level.allSupplySpaceData, c.lists.supplySpaces);
    EXPECT_EQ(level.allDiskData.size(), 2u) << "the disk list changes only through SetData";

    // The whole log is compared, so order counts: the full text first, then one line per accepted
    // record, then the error if there is one. An additional log line in the method would fail
    // these cases.
    std::vector<std::string> expected{"All text file data is " + c.text};
    expected.insert(expected.end(), c.recordLines.begin(), c.recordLines.end());
    if (!c.error.empty()) {
        expected.push_back(c.error);
    }
    EXPECT_EQ(log.Lines(), expected);
}

// Records are split at the letter n and columns at tabs, and a record needs at least 11 columns. A
// final n therefore leaves an empty record behind it: with two good records the call reports an
// error at record 2, yet the lists already hold both. Empty text is likewise one record with one
// empty column, so it fails at record 0 after the old lists have been cleared. In the short-record
// case the good third record is never reached, because parsing stops at record 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, GenerateDataTest,
    ::testing::Values(
        TextCase{"TextWithoutLetterNIsOneRecord",
                 Record("1", "500"),
                 {"1 ", "3 ", "1 ", "30 ", "90 ", "45.5 ", "2 ", "500 "},
                 "",
                 {"Data is " + Record("1", "500")}},
        TextCase{
            "ColumnsAfterTenAreNotRead",
            Record("1", "500", "\textra\tmore") + "n" + Record("2", "750"),
            {"1 2 ", "3 3 ", "1 1 ", "30 30 ", "90 90 ", "45.5 45.5 ", "2 2 ", "500 750 "},
            "",
            {"Data is " + Record("1", "500", "\textra\tmore"), "Data is " + Record("2", "750")}},
        TextCase{"TrailingLetterNEndsWithAnEmptyRecord",
                 Record("1", "500") + "n" + Record("2", "750") + "n",
                 {"1 2 ", "3 3 ", "1 1 ", "30 30 ", "90 90 ", "45.5 45.5 ", "2 2 ", "500 750 "},
                 "GenerateDataFromTextFile stopped at record 2: it has 1 columns, at least 11 "
                 "are needed: \"\"",
                 {"Data is " + Record("1", "500"), "Data is " + Record("2", "750")}},
        TextCase{"ShortRecordStopsAndKeepsEarlierOnes",
                 Record("1", "500") + "n1\t2\t3n" + Record("2", "750"),
                 {"1 ", "3 ", "1 ", "30 ", "90 ", "45.5 ", "2 ", "500 "},
                 "GenerateDataFromTextFile stopped at record 1: it has 3 columns, at least 11 "
                 "are needed: \"1\t2\t3\"",
                 {"Data is " + Record("1", "500")}},
        TextCase{"EmptyTextClearsTheLists",
                 "",
                 {},
                 "GenerateDataFromTextFile stopped at record 0: it has 1 columns, at least 11 "
                 "are needed: \"\"",
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GenerateDataFromTextFile, ListsFeedSetData) {
    NewLevelData level;
    // There is no closing n here, since the empty record after it would make the next call return
    // an error.
    level.allTextFileData = Record("1", "0") + "n" + Record("10", "1500");
    ASSERT_TRUE(level.GenerateDataFromTextFile(""));
    ASSERT_TRUE(level.SetData());
    ASSERT_EQ(level.allDiskData.size(), 2u);
    // The extra parentheses keep the macro from splitting the braced list at its commas. The 1500
    // of the second record ends up as 1.5 seconds.
    EXPECT_EQ(level.allDiskData[1], (NewDiskData{10, 3, 1, 30, 90, 45.5f, 2.0f, 1.5f}));
}

TEST(GetFinalIndex, FirstMatchingRowDecides) {
    struct Case {
        int type, color, supplyNumber, supplySpace, expected;
    };
    // Zero means that no row matched. Types 1 and 2 depend on the other three values: (1, 3, 1,
    // 30) gives 1, while changing the space to 45 or the supply number to 2 gives 0. Types 10, 11
    // and 12 give 5 here with quite different remaining values. An index does not identify one
    // type, since (1, 3, 1, 60) also gives 5.
    const Case cases[] = {
        {1, 3, 1, 30, 1}, {1, 3, 1, 20, 2},  {1, 3, 1, 60, 5},  {1, 0, 0, 0, 7},  {1, 0, 2, 45, 8},
        {2, 3, 1, 30, 3}, {2, 3, 1, 20, 4},  {2, 3, 1, 60, 6},  {2, 0, 2, 45, 9}, {10, 0, 0, 0, 5},
        {11, 5, 5, 5, 5}, {12, -1, 9, 1, 5}, {3, 3, 1, 30, 0},  {1, 3, 1, 45, 0}, {1, 3, 2, 30, 0},
        {2, 0, 0, 0, 0},  {1, 0, 2, 30, 0},  {13, 3, 1, 30, 0}, {0, 0, 0, 0, 0},  {-1, 3, 1, 30, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NewLevelData::GetFinalIndex(c.type, c.color, c.supplyNumber, c.supplySpace),
                  c.expected)
            << c.type << "," << c.color << "," << c.supplyNumber << "," << c.supplySpace;
    }
}

NewLevelData SampleRecord() {
    // SetData is not called, so allDiskData is not built from these lists. Disks seen after a JSON
    // round trip must come from the reader.
    NewLevelData level = LevelWith(ThreeDisks());
    level.isClipLoadedFromLocal = true;
    level.isDataLoaded = true;
    // The accent, quotes and backslash test escaping: the last two need a backslash in JSON, while
    // the accented letter is written as it is.
    level.Name = "Caf\u00e9 \"Night\" \\ Drive";
    level.Artist_Name = "Orbitune Band";
    level.Image_Link = "https://media.example/cafe.png";
    level.Audio_Link = "https://media.example/cafe.mp3";
    level.Clip_Link = "https://media.example/cafe-preview.mp3";
    level.Cost = 150;
    level.NoteTime = 1.25f;
    level.sameSupplySpace = -30;
    level.sameSupplyNumber = 0;
    level.allTextFileData = "not part of the exchange form";
    return level;
}

TEST(GetDataInJsonFormat, CompactObjectInShapeOrder) {
    const NewLevelData level = SampleRecord();
    LogCapture log;
    const std::string text = level.GetDataInJsonFormat();
    // Key order and the absence of spaces are part of the check. Unlike in the asset, the two
    // sameSupply values come last, after the lists, and neither the clip path nor the disks
    // appear.
    const std::string expected =
        R"({"Name":"Café \"Night\" \\ Drive","Artist_Name":"Orbitune Band",)"
        R"("Image_Link":"https://media.example/cafe.png",)"
        R"("Audio_Link":"https://media.example/cafe.mp3",)"
        R"("Clip_Link":"https://media.example/cafe-preview.mp3","Cost":150,"NoteTime":1.25,)"
        R"("allDiskTypeData":"1 2 10 ","allDiskColorData":"3 0 5 ",)"
        R"("allSupplyNumberData":"1 2 5 ","allSupplySpaceData":"30 45 5 ",)"
        R"("allRotationData":"0 12.5 -90 ","allRotationSpeedData":"1 0.5 2 ",)"
        R"("allAngleAreaData":"90 120 360 ","allTimeStampData":"500 1000 1500 ",)"
        R"("sameSupplySpace":-30,"sameSupplyNumber":0})";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Json Object is " + expected});
}

TEST(GetDataInJsonFormat, ReadsBackToTheSameSeventeenValues) {
    struct Case {
        float noteTime;
        int32_t cost, space, number;
    };
    // Covers both int32 limits, the largest finite float and values such as 0.1f and 1e-7f that
    // have no exact binary form. The shapes are compared for equality, so a rounded NoteTime would
    // fail.
    const Case cases[] = {{1.25f, 150, -30, 0},
                          {0.1f, 0, 0, -2},
                          {3.4028235e38f, std::numeric_limits<int32_t>::max(),
                           std::numeric_limits<int32_t>::min(), 7},
                          {1e-7f, -1, 45, 2}};
    for (const Case& c : cases) {
        NewLevelData level = SampleRecord();
        level.NoteTime = c.noteTime;
        level.Cost = c.cost;
        level.sameSupplySpace = c.space;
        level.sameSupplyNumber = c.number;

        // The second argument is only the source name put before error messages.
        const LevelReadResult read = NewLevelData::FromJson(level.GetDataInJsonFormat(), "t");

        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read->ToJsonShape(), level.ToJsonShape()) << c.noteTime;
        EXPECT_EQ(read->allDiskData.size(), 3u) << "the reader rebuilds the disk list";
        EXPECT_FALSE(read->isDataLoaded) << "asset-only fields are not in the JSON form";
        EXPECT_TRUE(read->allTextFileData.empty());
    }
}

TEST(GetDataInJsonFormat, EngineSerialiserReadsTheSameShape) {
    const NewLevelData level = SampleRecord();
    // Two routes produce this JSON, the level's own writer and the general serializer. They have
    // to agree in both directions, down to the same bytes, so a field added to one needs the same
    // place in the other.
    const JsonResult<JsonClassForNewLevelData> read =
        JsonSerializer::FromJson<JsonClassForNewLevelData>(level.GetDataInJsonFormat());
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(*read, level.ToJsonShape());
    EXPECT_EQ(JsonSerializer::ToJson(level.ToJsonShape()), level.GetDataInJsonFormat());
}

TEST(FromJson, BrokenRecordsNameSourceAndField) {
    const std::string good = SampleRecord().GetDataInJsonFormat();
    // A search text that does not occur makes replace throw std::out_of_range, so an outdated case
    // stops the test instead of passing unedited.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        std::string text;
        std::string error;
    };
    // The range cases sit just outside their types. 4294967296 is 2 to the power 32 and would turn
    // into 0 if cut down to 32 bits, -2147483649 is one below the int32 minimum, and 1e39 fits a
    // double but not a float. The last case is sound JSON whose list content is bad, so SetData's
    // message comes back with the source name in front.
    const Case cases[] = {
        {good.substr(0, 40), "level.json: not valid JSON: "},
        {edited(R"("NoteTime":1.25)", R"("NoteTime":1e400)"),
         "level.json: not valid JSON: Malformed JSON: number overflow parsing '1e400'"},
        {"[1,2]", "level.json: a level record must be a JSON object, got [1,2]"},
        {edited(R"("Cost":150,)", ""), "level.json: field \"Cost\" is missing"},
        {edited(R"("Cost":150)", R"("Cost":"150")"),
         "level.json: field \"Cost\" must be an integer, got \"150\""},
        {edited(R"("Cost":150)", R"("Cost":1.5)"),
         "level.json: field \"Cost\" must be an integer, got 1.5"},
        {edited(R"("Cost":150)", R"("Cost":4294967296)"),
         "level.json: field \"Cost\" is outside the int32 range, got 4294967296"},
        {edited(R"("sameSupplySpace":-30)", R"("sameSupplySpace":-2147483649)"),
         "level.json: field \"sameSupplySpace\" is outside the int32 range, got -2147483649"},
        {edited(R"("NoteTime":1.25)", R"("NoteTime":"1.25")"),
         "level.json: field \"NoteTime\" must be a number, got \"1.25\""},
        {edited(R"("NoteTime":1.25)", R"("NoteTime":1e39)"),
         "level.json: field \"NoteTime\" is outside the float range, got 1e+39"},
        {edited(R"("Name":"Café \"Night\" \\ Drive")", R"("Name":null)"),
         "level.json: field \"Name\" must be a string, got null"},
        {edited(R"("allDiskColorData":"3 0 5 ")", R"("allDiskColorData":"3 x 5 ")"),
         "level.json: SetData stopped at disk 1: allDiskColorData piece at position 1 is not "
         "an integer: \"x\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const LevelReadResult read = NewLevelData::FromJson(c.text, "level.json");
        EXPECT_FALSE(read) << c.text;
        EXPECT_EQ(read.error.substr(0, c.error.size()), c.error);
        // Exactly one entry is allowed. SetData logs its own failures when called directly, so the
        // reader must not leave both that line and its own prefixed one.
        ASSERT_EQ(log.Entries().size(), 1u) << c.error;
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Entries()[0].message, read.error);
    }
}

TEST(FromJson, AcceptsAnyJsonNumberForFloatsAndIgnoresUnknownKeys) {
    std::string text = SampleRecord().GetDataInJsonFormat();
    // The first "1.25" in the text is NoteTime. A whole number has to be accepted there, although
    // an integer field refuses a fraction.
    text.replace(text.find("1.25"), 4, "2");
    // Position 1 is just after the opening brace, so the unknown key becomes the first member and
    // the text stays valid.
    text.insert(1, R"("Comment":"kept out",)");
    const LevelReadResult read = NewLevelData::FromJson(text, "t");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read->NoteTime, 2.0f);
}

}  // namespace
