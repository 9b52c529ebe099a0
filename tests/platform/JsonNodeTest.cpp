/*
 * Pins down how a parsed JSON tree answers typed reads. Text goes through Parse, and the resulting
 * node is then walked by key or position, with a lookup that finds nothing still giving a node
 * that can be asked further. The value readers fall back to a default instead of failing, so only
 * Parse reports errors.
 */
#include "platform/JsonNode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

using namespace orbitune;
using ::testing::HasSubstr;

namespace {

// Records a failure and hands back an empty node when the text does not parse, so the caller's
// later checks still run instead of dereferencing a missing result.
JsonNode ParseOrFail(std::string_view text) {
    auto parsed = JsonNode::Parse(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.ok() ? *parsed : JsonNode();
}

}  // namespace

TEST(JsonNodeTest, ParticleFeedReadsTimesAndMissingSongsAsZero) {
    JsonNode feed = ParseOrFail(R"({"Night Drive": {"OnTime": 12.5, "OffTime": 20}})");
    JsonNode song = feed["Night Drive"];
    EXPECT_FLOAT_EQ(song["OnTime"].AsFloat(), 12.5f);
    EXPECT_FLOAT_EQ(song["OffTime"].AsFloat(), 20.0f);
    JsonNode other = feed["Other Song"];
    EXPECT_FALSE(other.Exists());
    // Chaining through a missing song must stay harmless: the absent node yields another absent
    // node, which reads as 0.
    EXPECT_EQ(other["OnTime"].AsFloat(), 0.0f);
    EXPECT_EQ(other["OffTime"].AsFloat(), 0.0f);
    EXPECT_EQ(other.ToString(), "null");
    EXPECT_EQ(song.ToString(), R"({"OnTime":12.5,"OffTime":20})");
}

TEST(JsonNodeTest, NumbersReadFromNumbersAndNumericStrings) {
    JsonNode node = ParseOrFail(R"({"f": 1.75, "i": 7, "s": "3.25", "pad": " 4 ", "word": "soon",
        "b": true, "n": null, "neg": -2.9, "huge": 1e300, "big": 99999999999,
        "o": {}, "a": [1]})");
    // One row is read both ways. Integers truncate towards zero (-2.9 gives -2) and clamp at the
    // limits: 99999999999 fits a float but is past INT_MAX, while 1e300 exceeds both types.
    // Booleans, null and containers are not numbers and give the default.
    struct Case {
        const char* key;
        float asFloat;
        int asInt;
    };
    const Case cases[] = {
        {"f", 1.75f, 1},
        {"i", 7.0f, 7},
        {"s", 3.25f, 3},
        {"pad", 4.0f, 4},
        {"word", 0.0f, 0},
        {"b", 0.0f, 0},
        {"n", 0.0f, 0},
        {"neg", -2.9f, -2},
        {"huge", FLT_MAX, INT_MAX},
        {"big", 99999999999.0f, INT_MAX},
        {"o", 0.0f, 0},
        {"a", 0.0f, 0},
        {"absent", 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FLOAT_EQ(node[c.key].AsFloat(), c.asFloat);
        EXPECT_EQ(node[c.key].AsInt(), c.asInt);
    }
    // The caller's default replaces 0 when a text holds no number.
    EXPECT_EQ(node["word"].AsFloat(-1.0f), -1.0f);
}

TEST(JsonNodeTest, TextsBoolsAndShapes) {
    JsonNode node = ParseOrFail(
        R"({"name": "Song \"A\"", "n": 20, "yes": true, "no": "false", "list": [10, "x", null],
            "nothing": null})");
    EXPECT_EQ(node["name"].AsString(), "Song \"A\"");
    EXPECT_EQ(node["name"].ToString(), R"("Song \"A\"")");
    EXPECT_EQ(node["n"].AsString(), "20");
    EXPECT_EQ(node["list"].AsString("none"), "none");
    EXPECT_TRUE(node["yes"].AsBool());
    // The text "false" is recognised as a value, so it beats the default of true.
    EXPECT_FALSE(node["no"].AsBool(true));
    EXPECT_TRUE(node["n"].AsBool());

    EXPECT_EQ(node.Count(), 6);
    EXPECT_EQ(node["list"].Count(), 3);
    EXPECT_EQ(node["list"][0].AsInt(), 10);
    EXPECT_EQ(node["list"][1].AsString(), "x");
    EXPECT_TRUE(node["list"][2].IsNull());
    EXPECT_FALSE(node["list"][3].Exists());
    EXPECT_FALSE(node["list"][-1].Exists());
    // Indexing into a string, then into the absent result, stays absent at any depth.
    EXPECT_FALSE(node["name"]["deeper"][0].Exists());
    // An object can be walked by position, in the order of the text.
    EXPECT_EQ(node[1].AsInt(), 20);
    EXPECT_EQ(node.Keys(), (std::vector<std::string>{"name", "n", "yes", "no", "list", "nothing"}));

    EXPECT_TRUE(node["nothing"].Exists());
    EXPECT_TRUE(node["nothing"].IsNull());
    // A null that is present and a missing key are different: only the former is null.
    EXPECT_FALSE(node["absent"].IsNull());
}

TEST(JsonNodeTest, BadTextGivesAnErrorAndNoTree) {
    // 300 levels pass the limit of 256 although the brackets balance, so only the depth check can
    // reject this text.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const char* broken[] = {"", "{", "{\"a\": }", "[1, 2", "nul", "{\"a\":1} trailing"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        auto parsed = JsonNode::Parse(text);
        EXPECT_FALSE(parsed.ok());
        EXPECT_THAT(parsed.error, HasSubstr("Malformed JSON: "));
        EXPECT_THAT(parsed.error, ::testing::Not(HasSubstr("json.exception")));
    }
    auto tooDeep = JsonNode::Parse(deep);
    EXPECT_FALSE(tooDeep.ok());
    EXPECT_THAT(tooDeep.error, HasSubstr("nested deeper than 256 levels"));
    // Brackets inside strings do not count.
    EXPECT_TRUE(JsonNode::Parse("[\"" + std::string(300, '[') + "\"]").ok());
}

TEST(JsonNodeTest, NodesKeepTheirTreeAlive) {
    JsonNode inner;
    {
        JsonNode root = ParseOrFail(R"({"a": {"b": [1, 2, 3]}})");
        // Once the block ends, this inner node is the only handle left on the tree.
        inner = root["a"]["b"];
    }
    EXPECT_EQ(inner.Count(), 3);
    EXPECT_EQ(inner[2].AsInt(), 3);
}
