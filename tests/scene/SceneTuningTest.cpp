/*
 * Checks how SceneTuning turns JSON into scene values and error texts, once from the bundled file
 * and then from damaged variants of it. Most tests take a fresh copy of the bundled JSON, change a
 * few keys, dump it back to text and hand it to Parse, so whatever they leave alone keeps its
 * bundled value. Load is used where the path itself matters: the real file and one that does not
 * exist. Results are read from the returned object's fields and its errors list, and some tests
 * also look for the error in the captured log.
 */
#include "platform/Log.h"
#include "scene/SceneTuning.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace orbitune::testing {
namespace {

const std::string kBundled = std::string(ORBITUNE_SOURCE_DIR) + "/assets/scene/tuning.json";

// Parses the file anew on each call, so a test can edit its copy without affecting another case. A
// file that cannot be opened or parsed makes parse throw, which fails the test.
nlohmann::json BundledJson() {
    std::ifstream in(kBundled);
    return nlohmann::json::parse(in);
}

// Matches a part of the message, so callers can pin the key and the complaint without the whole
// wording, wherever the error stands in the list.
bool AnyErrorMentions(const SceneTuning& t, const std::string& text) {
    for (const std::string& error : t.errors) {
        if (error.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(SceneTuning, TheBundledFileIsReadWholeAndIsTheOnlySource) {
    LogCapture log;
    const SceneTuning t = SceneTuning::Load(kBundled);
    // The streamed front() is evaluated only when the expectation fails, that is when the list has
    // an entry.
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
    const nlohmann::json file = BundledJson();
    EXPECT_EQ(t.poolSize, file["poolSize"].get<int>());
    EXPECT_FLOAT_EQ(t.ballScale, file["ballScale"].get<float>());
    EXPECT_FLOAT_EQ(t.ballStartAngle, file["ballStartAngle"].get<float>());
    EXPECT_FLOAT_EQ(t.cameraFieldOfView, file["camera"]["fieldOfView"].get<float>());
    EXPECT_FLOAT_EQ(t.cameraPosition.y, file["camera"]["position"][1].get<float>());
    EXPECT_EQ(t.cameraFollowsBall, file["camera"]["followBall"].get<bool>());
    EXPECT_EQ(t.diamondCount, file["diamonds"]["count"].get<int>());
    EXPECT_EQ(t.ringSlots, file["ringSlots"].get<int>());
    EXPECT_EQ(t.soundSlots.size(), file["soundSlots"].size());
}

// A value the file lacks is named and stays zero: no number kept in code stands in.
TEST(SceneTuning, AMissingValueIsNamedAndStaysZero) {
    struct Case {
        const char* section;  // "" for the top level
        const char* key;
    };
    // Dropping the whole "camera" section must also give a single error, not one for each field
    // inside it.
    const Case cases[] = {{"", "poolSize"},       {"", "ballScale"},         {"", "ballStartAngle"},
                          {"camera", "position"}, {"camera", "fieldOfView"}, {"diamonds", "count"},
                          {"", "camera"},         {"", "soundSlots"},        {"", "ringSlots"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "." + c.key);
        // A fresh copy keeps each case down to one missing key. An empty section name starts with
        // the terminating zero, so the erase below acts on the top level; "camera" makes it act on
        // that object.
        nlohmann::json file = BundledJson();
        (*c.section ? file[c.section] : file).erase(c.key);
        LogCapture log;
        const SceneTuning t = SceneTuning::Parse(file.dump(), "tuning.json");
        // Must stop the test on a mismatch, because front() below needs a non-empty list.
        ASSERT_EQ(t.errors.size(), 1u);
        EXPECT_TRUE(AnyErrorMentions(t, std::string("\"") + c.key + "\" is missing"))
            << t.errors.front();
        EXPECT_TRUE(log.Contains(t.errors.front()));
    }
    // Several keys removed together, at both levels: each must still read as zero.
    nlohmann::json file = BundledJson();
    file.erase("poolSize");
    file["camera"].erase("fieldOfView");
    file.erase("ballScale");
    LogCapture log;
    const SceneTuning t = SceneTuning::Parse(file.dump(), "tuning.json");
    EXPECT_EQ(t.poolSize, 0);
    EXPECT_EQ(t.cameraFieldOfView, 0.0f);
    EXPECT_EQ(t.ballScale, 0.0f);
}

TEST(SceneTuning, ABrokenOrMissingFileIsOneClearErrorAndNoValues) {
    LogCapture log;
    // The text breaks off after a complete "poolSize": 240, yet poolSize must be 0: nothing is
    // taken from a partly readable file.
    const SceneTuning broken = SceneTuning::Parse("{\"poolSize\": 240,", "tuning.json");
    ASSERT_EQ(broken.errors.size(), 1u);
    EXPECT_EQ(broken.errors.front(),
              "Scene tuning tuning.json: not a JSON object; every scene value stays zero");
    EXPECT_EQ(broken.poolSize, 0);

    const SceneTuning missing = SceneTuning::Load("/nonexistent/tuning.json");
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors.front(),
              "Scene tuning /nonexistent/tuning.json: cannot be read; every scene value stays "
              "zero");
    EXPECT_EQ(missing.ballStartAngle, 0.0f);
    EXPECT_TRUE(log.Contains(missing.errors.front()));
}

TEST(SceneTuning, AWrongValueIsNamed) {
    nlohmann::json file = BundledJson();
    file["poolSize"] = "many";
    // The number 1 is not accepted as true.
    file["camera"]["followBall"] = 1;
    // This value has the right type; it is rejected for its relation to the bundled noteTapY.
    file["noteSpawnY"] = 10.0;
    LogCapture log;
    const SceneTuning t = SceneTuning::Parse(file.dump(), "tuning.json");
    EXPECT_TRUE(AnyErrorMentions(t, "\"poolSize\" must be a whole number"));
    EXPECT_TRUE(AnyErrorMentions(t, "\"followBall\" must be true or false"));
    EXPECT_TRUE(AnyErrorMentions(t, "\"noteSpawnY\" must lie beyond \"noteTapY\""));
    EXPECT_EQ(t.poolSize, 0);
}

// A placement field of the wrong type is named and leaves that placement out; the
// others are kept. It used to end the game with an uncaught type error.
TEST(SceneTuning, APlacementFieldOfTheWrongTypeLeavesThatPlacementOut) {
    struct Case {
        const char* key;
        nlohmann::json value;
        const char* error;
    };
    const Case cases[] = {{"radius", "ring", "sidePipes[0].radius must be a number"},
                          {"scale", nlohmann::json::array({1.0}), "sidePipes[0].scale must be"},
                          {"length", true, "sidePipes[0].length must be a number"},
                          {"kind", 5, "sidePipes[0].kind must be a text"}};
    const size_t bundled = BundledJson()["sidePipes"].size();
    // Placement 0 is spoiled below and placement 1 is compared, so two are needed.
    ASSERT_GE(bundled, 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        nlohmann::json file = BundledJson();
        // Assigning through the key replaces the field, or adds it if this placement has none.
        file["sidePipes"][0][c.key] = c.value;
        LogCapture log;
        const SceneTuning t = SceneTuning::Parse(file.dump(), "tuning.json");
        ASSERT_EQ(t.errors.size(), 1u);
        EXPECT_TRUE(AnyErrorMentions(t, c.error)) << t.errors.front();
        EXPECT_EQ(t.sidePipes.size(), bundled - 1);
        // With the first placement dropped, the front one must be the file's index 1, so the order
        // of the rest is kept.
        EXPECT_FLOAT_EQ(t.sidePipes.front().position.x,
                        file["sidePipes"][1]["position"][0].get<float>());
    }
}

}  // namespace
}  // namespace orbitune::testing
