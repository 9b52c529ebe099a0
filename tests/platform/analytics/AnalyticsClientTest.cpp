/*
 * Runs the analytics client against a SQLite store in a throwaway directory and, for uploads,
 * against an HTTP server on loopback. An added event passes to the client's own thread, which
 * writes it to the store; after Initialize, stored events go on to the collector in batches.
 * Because that work is asynchronous, the tests wait on StoredEvents, Flush, WaitForUploads or the
 * client's destruction before they check results. The ids the store hands out, counting from 1,
 * are what reveal lost, repeated or reordered events.
 */
#include "platform/Log.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/AnalyticsEventStore.h"
#include "platform/analytics/AnalyticsUploader.h"

#include "../LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orbitune::analytics {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Owns a unique directory for one test and removes it with its contents at the end. Declare it
// before the client that stores there: locals are destroyed in reverse order, so the client
// finishes writing before the directory goes.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "orbitune-analytics-XXXXXX").string();
        // mkdtemp replaces the X characters in place and returns a pointer to that same buffer,
        // which is why the pattern is a mutable string and the result is copied into path.
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec; an exception leaving a
        // destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

std::string Printed(const std::string& storePath) {
    std::ostringstream out;
    AnalyticsClient::PrintStoredEvents(storePath, out);
    return out.str();
}

AnalyticsOptions LocalOnly(const std::string& storePath) {
    AnalyticsOptions options;
    options.storePath = storePath;
    return options;
}

// The order and arguments match OneOfEachPrinted line by line, so the two must be changed
// together. The argument type matters: the text "0.75" becomes a third part, while the integer 4
// becomes a score.
void SendOneOfEach(AnalyticsClient& client) {
    client.AddProgressionEvent(ProgressionStatus::Start, "AppOpen", "1");
    client.AddProgressionEvent(ProgressionStatus::Complete, "Song Name Completion", "Song", "0.75");
    client.AddProgressionEvent(ProgressionStatus::Complete, "BOUGHT_BALL_ADS", 4);
    client.AddDesignEvent("USED_BALL_ADS", 3);
    client.AddBusinessEvent("USD", 250, "ADS", "BANNER_AD", "AD");
    client.AddProgressionEvent(ProgressionStatus::Fail, "Song Name", "Song");
}

// Fields an event does not have are left out instead of being printed as null. A design value is a
// double, so 3 prints as 3.0, while a score stays an integer. The time is not printed, which keeps
// this text the same on every run.
const std::string OneOfEachPrinted =
    R"({"id":1,"kind":"progression","status":"Start","part1":"AppOpen","part2":"1"})"
    "\n"
    R"({"id":2,"kind":"progression","status":"Complete","part1":"Song Name Completion","part2":"Song","part3":"0.75"})"
    "\n"
    R"({"id":3,"kind":"progression","status":"Complete","part1":"BOUGHT_BALL_ADS","score":4})"
    "\n"
    R"({"id":4,"kind":"design","eventId":"USED_BALL_ADS","value":3.0})"
    "\n"
    R"({"id":5,"kind":"business","currency":"USD","amount":250,"itemType":"ADS","itemId":"BANNER_AD","cartType":"AD"})"
    "\n"
    R"({"id":6,"kind":"progression","status":"Fail","part1":"Song Name","part2":"Song"})"
    "\n";

TEST(AnalyticsClientTest, EventsKeepTheirOrderAcrossARestart) {
    TempDir dir;
    std::string path = AnalyticsClient::StorePathIn(dir.path);
    EXPECT_EQ(fs::path(path).filename(), "analytics.sqlite3");
    {
        AnalyticsClient client(LocalOnly(path));
        client.Initialize();
        SendOneOfEach(client);
    }  // the last events are written as the client stops
    EXPECT_EQ(Printed(path), OneOfEachPrinted);

    AnalyticsClient again(LocalOnly(path));
    again.AddProgressionEvent(ProgressionStatus::Start, "AppOpen", "1");
    // StoredEvents has to include the event added just before it, although another thread does the
    // writing: six from the first client and one from this client make seven.
    auto events = again.StoredEvents();
    ASSERT_EQ(events.size(), 7u);
    // The id carries on from 6, so numbering belongs to the store file and does not restart with a
    // new client.
    EXPECT_EQ(events.back().id, 7);
    EXPECT_EQ(events.back().parts, (Strings{"AppOpen", "1"}));
    EXPECT_GT(events.back().timeMs, 0);
}

// A collector that is never reached must not fill the disk: the queue keeps the newest
// events, its log stays small, and what is kept keeps its order.
TEST(AnalyticsClientTest, TheQueueKeepsTheNewestEventsAndItsLogStaysSmall) {
    TempDir dir;
    const std::string path = AnalyticsClient::StorePathIn(dir.path);
    // Going 500 past the limit means ids 1 to 500 must be dropped and 501 must be the oldest one
    // kept.
    const std::int64_t sent = AnalyticsEventStore::MaxEvents + 500;
    LogCapture log;
    std::uintmax_t largestLog = 0;
    {
        AnalyticsClient client(LocalOnly(path));
        client.Initialize();
        for (std::int64_t i = 1; i <= sent; ++i) {
            client.AddDesignEvent("COUNT", static_cast<double>(i));
            // Waiting for the client's thread every few events keeps each of its writes
            // small however slow the machine is, so the bound below is the store's, not
            // the size of one late batch.
            if (i % 10 == 0) {
                client.StoredEvents();
                std::error_code ec;
                // SQLite's write-ahead log lies beside the database with the suffix -wal. It is
                // measured while the client is open, since closing the last connection normally
                // removes it. On an error file_size returns the largest possible value, so a
                // missing log would break the bound below instead of slipping through.
                largestLog = std::max(largestLog, fs::file_size(path + "-wal", ec));
            }
        }
    }
    const std::vector<AnalyticsEvent> kept = AnalyticsEventStore::ReadFile(path);
    ASSERT_EQ(static_cast<std::int64_t>(kept.size()), AnalyticsEventStore::MaxEvents);
    EXPECT_EQ(kept.front().id, sent - AnalyticsEventStore::MaxEvents + 1);
    EXPECT_EQ(kept.back().id, sent);
    // Each frame in the log is a 24-byte header plus one page, taken as 4096 bytes. The bound is
    // the checkpoint threshold with eight frames of slack.
    EXPECT_LE(largestLog,
              static_cast<std::uintmax_t>(AnalyticsEventStore::CheckpointPages + 8) * (4096 + 24));
    EXPECT_TRUE(log.ContainsPrefix("Analytics store " + path + " keeps the newest "));
}

TEST(AnalyticsClientTest, EventsFromManyThreadsAllArriveEachInItsThreadsOrder) {
    TempDir dir;
    AnalyticsClient client(LocalOnly(AnalyticsClient::StorePathIn(dir.path)));
    constexpr int Threads = 4;
    constexpr int PerThread = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < Threads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // thread runs. The client can be captured by reference because the threads are joined
        // before it is destroyed.
        senders.emplace_back([&client, t] {
            for (int i = 0; i < PerThread; ++i) {
                client.AddProgressionEvent(ProgressionStatus::Complete, "T" + std::to_string(t), i);
            }
        });
    }
    for (auto& sender : senders) {
        sender.join();
    }
    auto events = client.StoredEvents();
    ASSERT_EQ(events.size(), size_t(Threads * PerThread));
    std::vector<int> next(Threads, 0);
    for (const auto& event : events) {
        // Turns "T2" into 2 by reading a single character, so Threads must not exceed 10.
        int t = event.parts[0][1] - '0';
        // next[t] holds the score due from that sender, counting up from 0. Events of different
        // threads may interleave freely; a gap, repeat or swap within one thread fails.
        EXPECT_EQ(event.score, next[t]++);
    }
}

TEST(AnalyticsClientTest, ABrokenStoreFileIsKeptAsideAndANewOneStarted) {
    TempDir dir;
    std::string path = AnalyticsClient::StorePathIn(dir.path);
    // Plain text at the store's path, written before the client starts, makes it meet a file
    // SQLite cannot use.
    std::ofstream(path) << "this is not a database, it is a shopping list";
    LogCapture log;
    {
        AnalyticsClient client(LocalOnly(path));
        client.AddDesignEvent("USED_BALL_ADS", 1);
    }
    EXPECT_TRUE(log.ContainsPrefix("Analytics store " + path + " is unusable"));
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        // The comparison adds 0 or 1. Only the prefix of the new name is checked, so the ending
        // may vary.
        aside += entry.path().filename().string().starts_with("analytics.sqlite3.broken-");
    }
    EXPECT_EQ(aside, 1);
    // The event sent to the client that met the bad file is not lost: it is the first row of the
    // new store.
    EXPECT_EQ(Printed(path),
              "{\"id\":1,\"kind\":\"design\",\"eventId\":\"USED_BALL_ADS\","
              "\"value\":1.0}\n");
}

TEST(AnalyticsClientTest, AnUnreadableStoredEventIsSkippedWithALogLine) {
    TempDir dir;
    std::string path = AnalyticsClient::StorePathIn(dir.path);
    {
        AnalyticsClient client(LocalOnly(path));
        client.AddDesignEvent("A", 1);
        // The flush makes sure A is stored as id 1 before the second connection inserts its row as
        // id 2. Without it the two writes could land in either order.
        client.Flush();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The row is valid JSON with a kind the reader does not know, so it is decoding the event
        // that fails, not the database.
        sqlite3_exec(db, "INSERT INTO events (event, time_ms) VALUES ('{\"kind\":\"odd\"}', 0)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        client.AddDesignEvent("B", 2);
    }
    LogCapture log;
    std::string printed = Printed(path);
    // Reading goes on past the bad row, and the gap between ids 1 and 3 shows where it was.
    EXPECT_EQ(printed,
              "{\"id\":1,\"kind\":\"design\",\"eventId\":\"A\",\"value\":1.0}\n"
              "{\"id\":3,\"kind\":\"design\",\"eventId\":\"B\",\"value\":2.0}\n");
    EXPECT_TRUE(log.Contains("Analytics event 2 in " + path +
                             " is unreadable (unknown kind \"odd\"); skipped"));
}

TEST(AnalyticsClientTest, OnlyHttpAndHttpsCollectorsAreUsed) {
    std::string why;
    EXPECT_TRUE(AnalyticsUploader::IsCollectorUrl("https://collector.example/events", why));
    EXPECT_TRUE(AnalyticsUploader::IsCollectorUrl("http://127.0.0.1:8080/", why));
    // Covers other schemes, a host without a scheme, and no address at all.
    for (const char* refused : {"file:///etc/passwd", "ftp://host/x", "collector.example", ""}) {
        EXPECT_FALSE(AnalyticsUploader::IsCollectorUrl(refused, why)) << refused;
    }
    TempDir dir;
    LogCapture log;
    AnalyticsOptions options = LocalOnly(AnalyticsClient::StorePathIn(dir.path));
    options.collectorUrl = "file:///tmp/collector";
    AnalyticsClient client(options);
    // A refused address does not stop the client from being constructed; it turns uploads off and
    // leaves a log line.
    EXPECT_FALSE(client.uploadsEnabled());
    EXPECT_TRUE(log.ContainsPrefix("Analytics collector address \"file:///tmp/collector\""));
}

// A collector on loopback that records each batch and can be told to fail.
class Collector {
  public:
    Collector() {
        server.server().Post("/events",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 // The handler runs on a server thread while the test thread may
                                 // be calling Batches, so both take this lock.
                                 std::lock_guard lock(mutex);
                                 // A request answered with 503 returns before anything is
                                 // recorded, so batches holds just what the collector accepted.
                                 if (failuresLeft > 0) {
                                     --failuresLeft;
                                     res.status = 503;
                                     return;
                                 }
                                 batches.push_back(nlohmann::json::parse(req.body));
                                 contentTypes.push_back(req.get_header_value("Content-Type"));
                                 res.status = 200;
                             });
        EXPECT_TRUE(server.Start());
    }
    // Returns a copy made under the lock, so a caller can walk through it while more requests
    // arrive.
    std::vector<nlohmann::json> Batches() {
        std::lock_guard lock(mutex);
        return batches;
    }

    test::LoopbackHttpServer server;
    std::mutex mutex;
    std::vector<nlohmann::json> batches;
    std::vector<std::string> contentTypes;
    // Set this before a client starts uploading, because the test writes it without taking the
    // lock.
    int failuresLeft = 0;
};

// No upload delay and a short first retry let uploads finish well within the ten seconds the tests
// allow.
AnalyticsOptions Uploading(const std::string& storePath, const std::string& url) {
    AnalyticsOptions options;
    options.storePath = storePath;
    options.collectorUrl = url;
    options.uploadDelaySeconds = 0.0;
    options.retryMinSeconds = 0.05;
    options.batchSize = 3;
    return options;
}

TEST(AnalyticsClientTest, EventsAreUploadedInBatchesOnceAndInOrder) {
    Collector collector;
    TempDir dir;
    std::string path = AnalyticsClient::StorePathIn(dir.path);
    {
        AnalyticsClient client(Uploading(path, collector.server.Url("/events")));
        for (int i = 0; i < 7; ++i) {
            client.AddProgressionEvent(ProgressionStatus::Start, "E", i);
        }
        // Storing all seven events before Initialize is what makes the batch sizes predictable:
        // with a batch size of 3 they go as 3, 3 and 1. Adding them while uploads run could split
        // them differently.
        client.Flush();
        EXPECT_TRUE(collector.Batches().empty()) << "nothing goes before initialisation";
        client.Initialize();
        ASSERT_TRUE(client.WaitForUploads(std::chrono::seconds(10)));
    }
    auto batches = collector.Batches();
    ASSERT_EQ(batches.size(), 3u);
    std::vector<size_t> sizes;
    int64_t expectedId = 1;
    for (const auto& batch : batches) {
        sizes.push_back(batch["events"].size());
        for (const auto& event : batch["events"]) {
            EXPECT_EQ(event["id"], expectedId);
            // Ids count from 1 and the scores come from a loop starting at 0, so the event with id
            // 5 carries score 4.
            EXPECT_EQ(event["score"], expectedId - 1);
            EXPECT_EQ(event["kind"], "progression");
            EXPECT_TRUE(event["time"].is_number_integer());
            ++expectedId;
        }
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{3, 3, 1}));
    EXPECT_EQ(collector.contentTypes[0], "application/json");

    // Uploaded events stay readable on the device and are not sent again.
    AnalyticsClient again(Uploading(path, collector.server.Url("/events")));
    again.Initialize();
    again.AddDesignEvent("LATER", 1);
    ASSERT_TRUE(again.WaitForUploads(std::chrono::seconds(10)));
    batches = collector.Batches();
    ASSERT_EQ(batches.size(), 4u);
    // A fourth batch holding just id 8 shows that the record of what was uploaded outlives the
    // first client.
    ASSERT_EQ(batches[3]["events"].size(), 1u);
    EXPECT_EQ(batches[3]["events"][0]["id"], 8);
    EXPECT_EQ(again.StoredEvents().size(), 8u);
}

TEST(AnalyticsClientTest, AFailedUploadIsTriedAgainWithoutLosingEvents) {
    Collector collector;
    // The first two requests get 503 and the third is accepted, so the client has to retry twice.
    collector.failuresLeft = 2;
    TempDir dir;
    LogCapture log;
    AnalyticsClient client(
        Uploading(AnalyticsClient::StorePathIn(dir.path), collector.server.Url("/events")));
    client.Initialize();
    client.AddBusinessEvent("USD", 250, "ADS", "BANNER_AD", "AD");
    ASSERT_TRUE(client.WaitForUploads(std::chrono::seconds(10)));
    auto batches = collector.Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]["events"][0]["itemId"], "BANNER_AD");
    // Two attempts fail but one line is expected: a repeat of the same failure is not logged
    // again.
    EXPECT_EQ(log.Count("Analytics upload to " + collector.server.Url("/events") +
                        " failed (HTTP 503); 1 events wait for the next try"),
              1);
    EXPECT_TRUE(
        log.Contains("Analytics upload to " + collector.server.Url("/events") + " works again"));
}

}  // namespace
}  // namespace orbitune::analytics
