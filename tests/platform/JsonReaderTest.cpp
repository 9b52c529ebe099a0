/*
 * Holds JsonReader to nlohmann's parser on well-formed text and to exact messages where it refuses
 * or repairs. Broken syntax, too deep nesting or a raised stop flag gives an error for the whole
 * text. A number or string the tree cannot hold is replaced on its own and reported in the
 * warnings, whose number is capped. The last tests use large texts, for stopping a read and for
 * repeated names among many members.
 */
#include "platform/JsonReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace orbitune;

namespace {

// Turns either outcome into one string, so a single comparison covers both. A failed read begins
// with "error: ", which no JSON dump does, so it cannot match by accident and the failure shows
// the reason.
std::string Read(std::string_view text) {
    JsonResult<JsonReader::Tree> read = JsonReader::Read(text);
    return read ? read->dump() : "error: " + read.error;
}

// Well-formed documents read as nlohmann's own reader reads them: the same values, the
// same order of members, a repeated name in its first place with its last value.
TEST(JsonReaderTest, WellFormedTextReadsAsNlohmannReadsIt) {
    // The long integers sit on the edges: 18446744073709551615 is the largest unsigned 64-bit
    // value and the next one up has to become a double; -9223372036854775808 is the smallest
    // signed one. 1e-400 is too small for a double and reads as zero, unlike a number that is too
    // large. The last document starts with a byte order mark, which is skipped.
    const char* documents[] = {
        "0",
        "-0",
        " \t\r\n[ ] ",
        "{}",
        R"({"b": 1, "a": [true, false, null], "c": {"d": "e"}})",
        R"([1, -1, 18446744073709551615, -9223372036854775808, 18446744073709551616])",
        R"([1.5, -2.25e3, 1E-7, 0.1, 1e-400, 123456789012345678901234567890])",
        R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u4e2d", "\ud83c\udfb5", "caf\u00e9 é ♪ 🎵"])",
        R"({"a": 1, "b": 2, "a": 3})",
        R"({"x": {"y": [[[{"z": []}]]]}})",
        "\xEF\xBB\xBF{\"bom\": 1}",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Read(text), JsonReader::Tree::parse(text).dump());
    }
}

TEST(JsonReaderTest, BrokenSyntaxRefusesTheWholeTextAndSaysWhere) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "the text is empty at line 1, column 1"},
        {"  ", "the text is empty at line 1, column 3"},
        {"{", "expected a member name at line 1, column 2"},
        {"{\"a\" 1}", "expected ':' at line 1, column 6"},
        {"{\"a\": }", "expected a value at line 1, column 7"},
        {"[1,\n 2", "expected ',' or ']' at line 2, column 3"},
        {"[1,]", "expected a value at line 1, column 4"},
        {"nul", "expected a value at line 1, column 1"},
        {"{\"a\":1} x", "unexpected text after the value at line 1, column 9"},
        {"01", "unexpected text after the value at line 1, column 2"},
        {"[-]", "expected a digit at line 1, column 3"},
        {"[1.]", "expected a digit after the decimal point at line 1, column 4"},
        {"[1e]", "expected a digit in the exponent at line 1, column 4"},
        {"[\"a\nb\"]", "a control character in a string must be escaped at line 1, column 4"},
        {"[\"\\x\"]", "unknown escape in a string at line 1, column 4"},
        {"[\"\\u12\"]", "expected four hex digits after \\u at line 1, column 4"},
        {"[\"open", "the text ends inside a string at line 1, column 7"},
        {"'a'", "expected a value at line 1, column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonResult<JsonReader::Tree> read = JsonReader::Read(c.text);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error, std::string("Malformed JSON: ") + c.error);
        // Guards the table itself: a text that nlohmann accepts does not belong among the broken
        // ones.
        EXPECT_FALSE(JsonReader::Tree::accept(c.text)) << "nlohmann takes it";
    }
    // The brackets balance, so depth is the only reason to refuse this text. The next check puts
    // as many brackets inside a string, where they do not count as nesting.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    EXPECT_EQ(JsonReader::Read(deep).error, "Malformed JSON: nested deeper than 256 levels");
    EXPECT_TRUE(JsonReader::Read("[\"" + std::string(300, '[') + "\"]").ok());
}

// A value the tree cannot hold costs that value only, never the document, and says so.
TEST(JsonReaderTest, AValueThatCannotBeHeldReadsAsItsDefaultAndTheRestStays) {
    struct Case {
        const char* text;
        const char* tree;
        const char* warning;
    };
    // EF BF BD is the UTF-8 form of the replacement character U+FFFD. The two bytes C0 AF give two
    // of them, and half a surrogate pair gives one while its neighbours stay. The literals around
    // \xFF and \xBD are split before the b because a hex escape takes in every hex digit that
    // follows, b included.
    const Case cases[] = {
        {R"({"OnTime": 1e400, "OffTime": 20})", R"({"OnTime":null,"OffTime":20})",
         "the number 1e400 is beyond the range of a double and reads as null at line 1, "
         "column 12"},
        {"[-1e400, 2]", "[null,2]",
         "the number -1e400 is beyond the range of a double and reads as null at line 1, "
         "column 2"},
        {"[\"a\xFF"
         "b\"]",
         "[\"a\xEF\xBF\xBD"
         "b\"]",
         "a string that is not well-formed text had characters replaced at line 1, column 2"},
        {"[\"\xC0\xAF\"]", "[\"\xEF\xBF\xBD\xEF\xBF\xBD\"]",
         "a string that is not well-formed text had characters replaced at line 1, column 2"},
        {R"(["\ud800x"])", "[\"\xEF\xBF\xBDx\"]",
         "a string that is not well-formed text had characters replaced at line 1, column 2"},
        {R"(["\udc00\ud83c\udfb5"])", "[\"\xEF\xBF\xBD\xF0\x9F\x8E\xB5\"]",
         "a string that is not well-formed text had characters replaced at line 1, column 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonResult<JsonReader::Tree> read = JsonReader::Read(c.text);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read->dump(), c.tree);
        // Exactly one warning for each text: a string with two replaced bytes is reported once, at
        // its opening quote.
        EXPECT_THAT(read.warnings, ::testing::ElementsAre(c.warning));
    }
    std::string many = "[";
    for (int i = 0; i < 20; ++i) {
        many += i ? ",1e999" : "1e999";
    }
    JsonResult<JsonReader::Tree> read = JsonReader::Read(many + "]");
    ASSERT_TRUE(read.ok());
    // The refused numbers stay in the array as nulls, so no element moves to another index.
    EXPECT_EQ(read->size(), 20u);
    // The extra entry is the closing summary. Of 20 refused numbers, 8 are listed one by one and
    // the summary counts the other 12, so a change to kMaxWarnings also changes the number in that
    // text.
    ASSERT_EQ(read.warnings.size(), static_cast<size_t>(JsonReader::kMaxWarnings) + 1);
    EXPECT_EQ(read.warnings.back(), "12 more values were read as defaults");
}

TEST(JsonReaderTest, AReadStopsOnceItsStopFlagIsSet) {
    std::string big = "[";
    for (int i = 0; i < 100000; ++i) {
        big += i ? ",[1,2]" : "[1,2]";
    }
    big += "]";
    // Set before the read starts, so the result does not hang on timing between threads. The same
    // text is read again with the flag cleared, which shows that the flag alone stopped it.
    std::atomic<bool> stop{true};
    JsonResult<JsonReader::Tree> read = JsonReader::Read(big, &stop);
    EXPECT_EQ(read.error, "Malformed JSON: reading was stopped");
    stop = false;
    EXPECT_TRUE(JsonReader::Read(big, &stop).ok());
}

// An object's members are gathered and placed once: a name given twice keeps one place,
// however many members there are.
TEST(JsonReaderTest, ALargeObjectKeepsEveryMemberInTheOrderOfTheText) {
    std::string text = "{";
    const int members = 50000;
    for (int i = 0; i < members; ++i) {
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    }
    text += ",\"k7\":\"again\"}";
    JsonResult<JsonReader::Tree> read = JsonReader::Read(text);
    ASSERT_TRUE(read.ok());
    // The repeated k7 adds no member: 50001 were written and 50000 are kept.
    ASSERT_EQ(read->size(), static_cast<size_t>(members));
    auto it = read->begin();
    // Steps through the members in the order of the text. Sorted by name, the eighth would be
    // k10002, so finding k7 here proves the order as well as the replaced value.
    std::advance(it, 7);
    EXPECT_EQ(it.key(), "k7");
    EXPECT_EQ(*it, "again");
    EXPECT_EQ((*read)["k49999"], 49999);
}

}  // namespace
