#include "platform/Log.h"
#include "platform/LoopbackHttpServer.h"
#include "platform/push/PushMessaging.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbitune {
namespace {

using namespace std::chrono_literals;

// A push service that answers registrations and subscriptions and, for the message
// poll, whatever the test gives it.
class HostilePushService {
  public:
    explicit HostilePushService(httplib::Server::Handler messages) {
        _server.server().Post("/register", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"token":"t0k3n"})", "application/json");
        });
        _server.server().Post("/subscribe", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{}", "application/json");
        });
        _server.server().Get("/messages",
                             [this, messages](const httplib::Request& req, httplib::Response& res) {
                                 ++polls;
                                 messages(req, res);
                             });
        started = _server.Start();
    }
    std::string Url() const { return _server.Url("/"); }

    bool started = false;
    std::atomic<int> polls{0};

  private:
    test::LoopbackHttpServer _server;
};

std::string Message(long long seq, const std::string& title, const std::string& body) {
    return R"({"seq":)" + std::to_string(seq) + R"(,"id":"m)" + std::to_string(seq) +
           R"(","topic":"allUsers_Orbitune","notification":{"title":")" + title + R"(","body":")" +
           body + R"("}})";
}

// What the client raised, from its stream thread.
struct Received {
    std::mutex mutex;
    std::vector<push::PushMessage> messages;

    size_t Count() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

void Listen(push::PushMessaging& client, Received& received) {
    client.MessageReceived.Add([&received](const push::PushMessage& message) {
        std::lock_guard lock(received.mutex);
        received.messages.push_back(message);
    });
    client.AddTokenReceived([](const std::string&) {});
}

template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// An answer to the message poll that never ends is cut off at the list's limit, and the
// client polls again later: what it holds never grows past the limit.
TEST(PushMessagingTest, AnEndlessAnswerIsCutOffAtItsLimit) {
    auto endless = std::make_shared<test::EndlessTally>();
    HostilePushService service(test::EndlessBody(endless));
    ASSERT_TRUE(service.started);
    LogCapture log;
    push::PushOptions options;
    options.serviceUrl = service.Url();
    options.retryDelay = 100ms;
    Received received;
    {
        push::PushMessaging client(options);
        Listen(client, received);
        ASSERT_TRUE(WaitFor([&] { return endless->hungUp.load() >= 2; }, 60s));
    }
    EXPECT_EQ(received.Count(), 0u);
    // What the server could write before the client hung up: the limit, and what the
    // sockets' buffers held.
    EXPECT_LT(endless->bytesSent.load() / endless->hungUp.load(), 16 * 1024 * 1024);
}

// A flood of messages in one answer: only the first maxMessagesPerAnswer are taken, no
// more than `burst` are raised at once, and each is cut to its limits; the rest is
// counted in warnings.
TEST(PushMessagingTest, AFloodIsTakenOnlySoFarAndCutToItsLimits) {
    const std::string longTitle(500, 'T');
    std::atomic<bool> answered{false};
    HostilePushService service([&](const httplib::Request&, httplib::Response& res) {
        std::string list = R"({"messages":[)";
        if (!answered.exchange(true)) {
            for (int seq = 1; seq <= 3000; ++seq) {
                list += (seq > 1 ? "," : "") + Message(seq, "\\u0007" + longTitle, "x");
            }
        }
        res.set_content(list + "]}", "application/json");
    });
    ASSERT_TRUE(service.started);
    LogCapture log;
    push::PushOptions options;
    options.serviceUrl = service.Url();
    options.maxListBytes = 4 * 1024 * 1024;  // the whole flood arrives
    Received received;
    push::PushMessaging client(options);
    Listen(client, received);
    ASSERT_TRUE(WaitFor([&] { return log.ContainsPrefix("Push messages came faster"); }, 60s));
    EXPECT_EQ(received.Count(), static_cast<size_t>(options.burst));
    EXPECT_TRUE(
        log.Contains("The push service sent 3000 messages in one answer; 2980 past the "
                     "first 20 were passed over"));
    EXPECT_TRUE(
        log.Contains("Push messages came faster than the game shows them; 15 were dropped"));
    std::lock_guard lock(received.mutex);
    for (const push::PushMessage& message : received.messages) {
        ASSERT_TRUE(message.notification.has_value());
        // The bell is a space now, and the title is cut to its limit.
        EXPECT_EQ(message.notification->title,
                  " " + std::string(push::PushMessaging::kMaxTitleBytes - 1, 'T'));
    }
}

// A service that answers every poll at once with a new message is polled no faster than
// minPollInterval, and what is raised keeps to the rate.
TEST(PushMessagingTest, AServiceAnsweringAtOnceIsPolledAtTheIntervalAndKeptToTheRate) {
    std::atomic<long long> seq{0};
    HostilePushService service([&](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"messages":[)" + Message(++seq, "t", "b") + "]}", "application/json");
    });
    ASSERT_TRUE(service.started);
    push::PushOptions options;
    options.serviceUrl = service.Url();
    options.minPollInterval = 200ms;
    options.burst = 3;
    options.refill = 60s;
    Received received;
    const auto start = std::chrono::steady_clock::now();
    {
        push::PushMessaging client(options);
        Listen(client, received);
        ASSERT_TRUE(WaitFor([&] { return service.polls.load() >= 6; }, 60s));
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(service.polls.load(), static_cast<int>(seconds / 0.2) + 2);
    EXPECT_EQ(received.Count(), 3u);
}

}  // namespace
}  // namespace orbitune
