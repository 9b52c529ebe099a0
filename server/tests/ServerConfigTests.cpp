/*
 * Checks the server's settings reader and its rate limiter directly, with no server or database.
 * The settings test loads the shipped file and then parses faulty texts, looking for the message
 * each should give. The limiter test passes its own points in time, so no sleeping is needed.
 */
#include "RateLimiter.h"
#include "ServerConfig.h"

#include <gtest/gtest.h>

namespace orbitune::server {
namespace {

TEST(ServerConfig, ReadsTheShippedFileAndRefusesBadSettingsByName) {
    ServerConfig shipped;
    std::string error;
    ASSERT_TRUE(
        ServerConfig::Load(ORBITUNE_SOURCE_DIR "/server/orbitune-server.json", shipped, error))
        << error;
    EXPECT_EQ(shipped.port, 8780);
    EXPECT_EQ(shipped.database.find("password"), std::string::npos);

    struct Case {
        const char* text;
        const char* problem;
    };
    // Each text has one fault, and the expected message names the setting where there is one to
    // name.
    const Case cases[] = {
        {R"({"port": 80})", "\"database\" (the PostgreSQL connection string) is missing"},
        {R"({"database": "x", "prot": 1})", "unknown setting \"prot\""},
        {R"({"database": "x", "port": 70000})", "\"port\" must be from 0 to 65535"},
        {R"({"database": "x", "verifyWorkers": 1.5})", "\"verifyWorkers\" must be a whole number"},
        {R"({"database": 5})", "\"database\" must be a string"},
        {R"({"database": ""})", "\"database\" must not be empty"},
        {"[1]", "the settings are not a JSON object"},
    };
    for (const Case& c : cases) {
        ServerConfig config;
        error.clear();
        EXPECT_FALSE(ServerConfig::Parse(c.text, config, error)) << c.text;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.text << ": " << error;
    }
}

TEST(RateLimiter, ABurstThenTheRefillRateEachKeyApart) {
    RateLimiter limiter(60, 3);  // one a second, three at once
    const auto start = RateLimiter::Clock::now();
    double wait = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limiter.Take("a", start, wait));
    }
    EXPECT_FALSE(limiter.Take("a", start, wait));
    EXPECT_NEAR(wait, 1.0, 1e-6);
    EXPECT_TRUE(limiter.Take("b", start, wait)) << "another key has its own bucket";
    // Half a second brings back half a token, which is not enough. The refusal costs nothing: at
    // 1100 ms there are 1.1 tokens, so one more take succeeds, and the 0.1 left over refuses the
    // next.
    EXPECT_FALSE(limiter.Take("a", start + std::chrono::milliseconds(500), wait));
    EXPECT_TRUE(limiter.Take("a", start + std::chrono::milliseconds(1100), wait));
    EXPECT_FALSE(limiter.Take("a", start + std::chrono::milliseconds(1100), wait));
}

}  // namespace
}  // namespace orbitune::server
