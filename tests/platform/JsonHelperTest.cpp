/*
 * Checks how JSON text fills plain structs and how structs become text again. Each struct hands
 * its field names and references to a visitor in JsonFields. The array tests go through
 * getJsonArray, which takes a bare array, and compare it with wrapping the text in an object and
 * reading that. The serializer tests write a struct, read it back and overwrite one that already
 * holds values. Throughout, broken text or the wrong outermost kind fails the read, while a bad
 * member costs only itself.
 */
#include "platform/JsonHelper.h"
#include "platform/JsonSerializer.h"
#include "platform/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orbitune;
using ::testing::HasSubstr;

namespace {

// Neither text needs an initialiser: a std::string starts empty, and the tests on absent, null and
// refused members count on that.
struct Record {
    std::string off;
    std::string over;

    template <class Fields>
    void JsonFields(Fields& field) {
        field("off", off);
        field("over", over);
    }
};

// Has to stay an aggregate with count first: the write test fills it from braces, as in {2, {1.5f,
// -3.0f}}.
struct Inner {
    int count = 0;
    std::vector<float> values;

    template <class Fields>
    void JsonFields(Fields& field) {
        field("count", count);
        field("values", values);
    }
};

// Has one field of each kind under test: text, 32-bit and 64-bit integers, float, double, flag,
// nested object and list of objects.
struct Shape {
    std::string Name;
    int Cost = 0;
    float NoteTime = 0.0f;
    bool flag = false;
    std::int64_t wide = 0;
    double exact = 0.0;
    Inner inner;
    std::vector<Inner> list;

    template <class Fields>
    void JsonFields(Fields& field) {
        // The order of these calls is the order of the members in the written text, which the
        // write test compares as a whole.
        field("Name", Name);
        field("Cost", Cost);
        field("NoteTime", NoteTime);
        field("flag", flag);
        field("wide", wide);
        field("exact", exact);
        field("inner", inner);
        field("list", list);
    }
};

}  // namespace

TEST(JsonHelperTest, ArrayOfRecordsIsReadThroughTheWrapper) {
    // Wrapping only puts text around the input and does not look at it, so the space after the
    // brace is part of the expected result.
    EXPECT_EQ(JsonHelper::WrapAsObject("[1]"), "{ \"array\": [1]}");

    auto one = JsonHelper::getJsonArray<Record>(R"([{"off": "a", "over": "b"}])");
    ASSERT_TRUE(one.ok()) << one.error;
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0].off, "a");
    EXPECT_EQ((*one)[0].over, "b");

    // An array without elements is a successful read of nothing, not a failure.
    auto empty = JsonHelper::getJsonArray<Record>("[]");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());

    // Absent members stay empty; unknown ones are ignored; a null text is empty.
    auto partial =
        JsonHelper::getJsonArray<Record>(R"([{"off": "x", "colour": 3}, {}, {"over": null}])");
    ASSERT_TRUE(partial.ok());
    ASSERT_EQ(partial->size(), 3u);
    EXPECT_EQ((*partial)[0].off, "x");
    EXPECT_EQ((*partial)[0].over, "");
    EXPECT_EQ((*partial)[1].off, "");
    EXPECT_EQ((*partial)[2].over, "");
}

// Reading the array on its own gives what the wrapped text gives, for arrays that are
// well formed.
TEST(JsonHelperTest, TheResultIsThatOfTheWrappedText) {
    // These reach the corners where the two ways could part: outer spaces, null, an element that
    // is no object, an escape, a name given twice, and an element with its own "array" member,
    // which must not be taken for the wrapper's.
    const char* arrays[] = {"[]", " [ {\"off\": \"a\"} ] ", "[{\"over\": null}, {}, 7]",
                            "[{\"off\": \"\\u00e9\", \"off\": \"later\"}]",
                            "[{\"off\": \"a\", \"array\": [1]}]"};
    for (const char* text : arrays) {
        SCOPED_TRACE(text);
        auto direct = JsonHelper::getJsonArray<Record>(text);
        auto wrapped =
            JsonSerializer::FromJson<JsonHelper::Wrapper<Record>>(JsonHelper::WrapAsObject(text));
        ASSERT_TRUE(direct.ok()) << direct.error;
        ASSERT_TRUE(wrapped.ok()) << wrapped.error;
        ASSERT_EQ(direct->size(), wrapped->array.size());
        for (size_t i = 0; i < direct->size(); ++i) {
            EXPECT_EQ((*direct)[i].off, wrapped->array[i].off);
            EXPECT_EQ((*direct)[i].over, wrapped->array[i].over);
        }
    }
}

TEST(JsonHelperTest, TextThatIsNoArrayFails) {
    // The last two would pass if they were merely wrapped: "[] ,\"b\": 1" becomes { "array": []
    // ,"b": 1}, a well-formed object. They are refused because the text itself has to be one array
    // and nothing more.
    const char* bad[] = {"",
                         "[{\"off\": \"a\"}",
                         "{\"off\": \"a\"}",
                         "12",
                         "[1] ]",
                         "[1], \"array\": [{\"off\": \"x\"}]",
                         "[] ,\"b\": 1"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        auto read = JsonHelper::getJsonArray<Record>(text);
        EXPECT_FALSE(read.ok());
        EXPECT_FALSE(read.error.empty());
    }
    // "{}" is well-formed, so the error names the kind of value and not the syntax.
    EXPECT_EQ(JsonHelper::getJsonArray<Record>("{}").error, "JSON text is not an array");
}

TEST(JsonHelperTest, ElementOfTheWrongKindIsLoggedAndLeftEmpty) {
    // Has to exist before the read, since the messages checked below are logged during it.
    LogCapture log;
    auto read = JsonHelper::getJsonArray<Record>(R"([{"off": 5, "over": "b"}, "text"])");
    ASSERT_TRUE(read.ok());
    // The refused "text" still takes up a place as an empty Record, so indexes in the result match
    // those in the text.
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].off, "");
    EXPECT_EQ((*read)[0].over, "b");
    EXPECT_EQ((*read)[1].off, "");
    // Paths begin with "array", the wrapper's member name, although the text given here is a bare
    // array.
    EXPECT_TRUE(log.Contains("JSON member \"array[0].off\" is number, expected a string; ignored"));
    EXPECT_TRUE(log.Contains("JSON member \"array[1]\" is string, expected an object; ignored"));
}

TEST(JsonHelperTest, ANumberBeyondADoubleCostsOnlyItsOwnField) {
    // A double ends near 1.8e308, so 1e400 reads as null, and null leaves a text empty. The notice
    // comes back in the result's warnings.
    auto read = JsonHelper::getJsonArray<Record>(R"([{"off": "a", "over": 1e400}, {"off": "b"}])");
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].off, "a");
    EXPECT_EQ((*read)[0].over, "");
    EXPECT_EQ((*read)[1].off, "b");
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_THAT(read.warnings[0], ::testing::HasSubstr("the number 1e400 is beyond the range"));
}

TEST(JsonSerializerTest, WritesCompactlyInFieldOrderAndReadsBack) {
    Shape shape;
    // The quotes inside the name have to come out escaped, or the text would end the string early.
    shape.Name = "Night \"Drive\"";
    shape.Cost = 250;
    // Has to be written as 0.1, the shortest text that gives the same float back. Widened to a
    // double first, it would print as 0.10000000149011612.
    shape.NoteTime = 0.1f;
    shape.flag = true;
    // 2^40 is 1099511627776, too large for 32 bits, so a narrowing on either way would show.
    shape.wide = 1LL << 40;
    shape.exact = 0.1;
    shape.inner = {2, {1.5f, -3.0f}};
    shape.list = {{1, {}}, {4, {0.25f}}};

    const std::string text = JsonSerializer::ToJson(shape);
    EXPECT_EQ(text, R"({"Name":"Night \"Drive\"","Cost":250,"NoteTime":0.1,"flag":true,)"
                    R"("wide":1099511627776,"exact":0.1,"inner":{"count":2,"values":[1.5,-3.0]},)"
                    R"("list":[{"count":1,"values":[]},{"count":4,"values":[0.25]}]})");

    auto back = JsonSerializer::FromJson<Shape>(text);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back->Name, shape.Name);
    EXPECT_EQ(back->Cost, 250);
    // Compared exactly: the short text must lose no bit of the float.
    EXPECT_EQ(back->NoteTime, 0.1f);
    EXPECT_EQ(back->wide, shape.wide);
    EXPECT_EQ(back->inner.values, shape.inner.values);
    ASSERT_EQ(back->list.size(), 2u);
    EXPECT_EQ(back->list[1].values, std::vector<float>{0.25f});
}

TEST(JsonSerializerTest, MembersOfTheWrongKindKeepTheField) {
    LogCapture log;
    Shape start;
    start.Cost = 9;
    start.Name = "kept";
    std::string error;
    // Cost and Name hold values other than their defaults beforehand, so the checks can tell a
    // field left alone from one that was reset. Conversion goes by value: 4 fits a float and 3.0
    // is a whole number for wide, while 2.5 is refused for Cost.
    ASSERT_TRUE(JsonSerializer::FromJsonOverwrite(
        R"({"Cost": 2.5, "Name": 3, "flag": "yes", "NoteTime": 4, "inner": [], "wide": 3.0})",
        start, error));
    EXPECT_EQ(start.Cost, 9);
    EXPECT_EQ(start.Name, "kept");
    EXPECT_FALSE(start.flag);
    EXPECT_EQ(start.NoteTime, 4.0f);
    EXPECT_EQ(start.wide, 3);
    EXPECT_TRUE(log.Contains("JSON member \"Cost\" is number, expected an integer; ignored"));
    EXPECT_TRUE(log.Contains("JSON member \"inner\" is array, expected an object; ignored"));

    // Integers out of range for their field are refused, not wrapped.
    auto big = JsonSerializer::FromJson<Shape>(R"({"Cost": 3000000000})");
    // An int ends at 2147483647. Wrapped, 3000000000 would become -1294967296; instead the read
    // succeeds and Cost keeps its default.
    ASSERT_TRUE(big.ok());
    EXPECT_EQ(big->Cost, 0);
}

TEST(JsonSerializerTest, OnlyObjectsAreRead) {
    Shape untouched;
    untouched.Cost = 5;
    std::string error;
    EXPECT_FALSE(JsonSerializer::FromJsonOverwrite("[1]", untouched, error));
    EXPECT_EQ(error, "JSON text is array, expected an object");
    // The text breaks off after a complete Cost member. That Cost is still 5 at the end shows that
    // no field is written before the whole text has been parsed.
    EXPECT_FALSE(JsonSerializer::FromJsonOverwrite("{\"Cost\": 1", untouched, error));
    EXPECT_THAT(error, HasSubstr("Malformed JSON"));
    EXPECT_EQ(untouched.Cost, 5);
}
