/*
 * Exercises the HTTP client against a real server on loopback whose routes answer, stall, trickle
 * or overrun on demand. Each test starts requests on the main thread and then drains the
 * dispatcher until they are done, because results from the client's threads are delivered there.
 * The fixture owns the dispatcher, the server and the gates that hold handlers back; clients are
 * locals of the tests, so they are gone before teardown stops the server. Further tests cover
 * local files, decoding into textures and audio clips, cancelling, size and speed limits, and
 * awaiting a request from a component's routine.
 */
#include "platform/io/HttpClient.h"
#include "support/TestHttp.h"

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/LoopbackHttpServer.h"
#include "platform/io/ContentUrl.h"
#include "platform/media/AudioClipDownload.h"
#include "support/Mp3TestEncoder.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stb/stb_image_write.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

using namespace orbitune;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

// Drains the dispatcher like a frame loop would until `done` holds or time runs out.
template <class Done>
bool DrainUntil(MainThreadDispatcher& dispatcher, Done done,
                std::chrono::milliseconds timeout = 10s) {
    // The steady clock keeps the timeout right even if the system time is changed during a run.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the first drain and before the deadline, so one that already
    // holds returns true without delivering anything.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        dispatcher.Drain();
        // Gives the network and server threads time to run instead of spinning.
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Waits for one request with the default timeout of 10 s. Other requests on the same dispatcher
// may complete during the same drains, so tests can wait for several in any order.
template <class R>
bool DrainUntilDone(MainThreadDispatcher& dispatcher, const HttpRequest<R>& request) {
    return DrainUntil(dispatcher, [&] { return request.IsDone(); });
}

// Packs RGBA bytes into a PNG in memory. The input must hold width * height * 4 bytes, row by row
// without padding: 3 x 2 pixels need 24.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> png;
    // The writer takes a plain function pointer, so the lambda cannot capture; the output vector
    // travels through the context argument.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            auto* bytes = static_cast<std::uint8_t*>(data);
            // Appending keeps the result right however many pieces the writer hands over.
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, width, height, 4, rgba.data(), width * 4);
    // The stride passed above is width * 4, 12 bytes for a row of three pixels.
    return png;
}

// A port on loopback where nothing listens.
int ClosedPort() {
    // Binding to port 0, which the zeroed address holds, makes the system pick a free port.
    // getsockname reads back which one, and closing the socket without ever listening leaves a
    // port that refuses connections.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    // The port is stored in network byte order and has to be turned round before it goes into an
    // address string.
    return ntohs(address.sin_port);
}

// Two rows of three RGBA pixels. The alpha values 128 and 40 matter: a decoder that dropped alpha
// or multiplied the colours by it would not give these bytes back.
const std::vector<std::uint8_t> kPixels = {
    255, 0,   0,   255, /**/ 0, 255, 0, 255, /**/ 0,  0,  255, 255,
    255, 255, 255, 128, /**/ 0, 0,   0, 255, /**/ 10, 20, 30,  40,
};

// Shared setting for the client tests: a fresh server and dispatcher for each test, with the
// routes below.
struct HttpClientTest : ::testing::Test {
    // Declared first, destroyed last: the client's threads reach both.
    MainThreadDispatcher dispatcher;
    // Its handlers run on server threads and use the members below through this, which is why
    // teardown stops it before any member is destroyed.
    test::LoopbackHttpServer http;
    test::Gate release;  // lets stalled handlers end at teardown
    // Holds back the second half of /half until a test has looked at the progress.
    test::Gate halfGate;
    // Written by a server thread and polled by the test thread, hence atomic.
    std::atomic<bool> trickleClientGone{false};
    // Both bodies are built before the server starts and are only read afterwards, so handlers can
    // share them without a lock.
    std::vector<std::uint8_t> png = EncodePng(3, 2, kPixels);
    std::vector<std::uint8_t> mp3 = test::EncodeSineMp3(0.5);

    // Registers every route before the server starts, so the routing table does not change while
    // requests are being served.
    void SetUp() override {
        auto& s = http.server();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        // Carries a body as well as the error status, so that tests can check that an error page
        // still reaches the caller.
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("{\"why\":\"not here\"}", "application/json");
        });
        s.Get("/moved",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // A remote server trying to steer the client into a local file.
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        s.Get("/picture.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(png.begin(), png.end()), "image/png");
        });
        s.Get("/song.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(mp3.begin(), mp3.end()), "audio/mpeg");
        });
        // Headers of a 100-byte body, then nothing. (Body bytes would keep curl's
        // speed average, taken over 5 s, above the limit for that long.)
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100, "text/plain", [this](size_t, size_t, httplib::DataSink&) {
                // Ends when teardown opens the gate, or after 10 s at the latest, so a failed test
                // cannot hang the server for good.
                release.WaitFor(10s);
                // Returning false aborts the response, so the announced 100 bytes are never
                // completed.
                return false;
            });
        });
        // Not even a status line.
        s.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            // The status line goes out only after the handler returns, so blocking here keeps the
            // client waiting with no answer at all.
            release.WaitFor(10s);
            res.set_content("late", "text/plain");
        });
        // A byte every 20 ms until the client hangs up.
        s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                // At most 500 x 20 ms, about 10 s. The gate is looked at on each round, so
                // teardown does not have to wait for the rest.
                for (int i = 0; i < 500 && !release.IsOpen(); ++i) {
                    // A failed write is how the server learns that the client closed the
                    // connection; the cancel test waits for this flag.
                    if (!sink.write("x", 1)) {
                        trickleClientGone = true;
                        return false;
                    }
                    std::this_thread::sleep_for(20ms);
                }
                // Ends without sink.done(), so the body is never marked as complete.
                return false;
            });
        });
        // Half of a known length, then the rest once the test opens the gate.
        s.Get("/half", [this](const httplib::Request&, httplib::Response& res) {
            // The provider is called again until all 200000 bytes are sent. At offset 0 it sends
            // 100000 at once; at offset 100000 it waits for the gate before sending the other
            // half.
            res.set_content_provider(200000, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::string chunk(100000, 'a');
                                         if (offset >= 100000 && !halfGate.WaitFor(10s)) {
                                             return false;
                                         }
                                         sink.write(chunk.data(), chunk.size());
                                         return true;
                                     });
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'b'), "text/plain");
        });
        // Chunked answers announce no length, so a size limit can only take effect while the bytes
        // arrive. /big has the same size but announces it up front.
        s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::string chunk(5000, 'c');
                sink.write(chunk.data(), chunk.size());
                sink.done();
                return true;
            });
        });
        // An assertion that fails here skips the test body, but teardown still runs.
        ASSERT_TRUE(http.Start());
    }

    // Handlers refer to this fixture: they must be over before it goes.
    void TearDown() override {
        // Both gates open before the stop, since stopping has to wait for handlers that may still
        // be blocked on them.
        release.Open();
        halfGate.Open();
        http.Stop();
    }
};

// Limits short enough for a test: a transfer that stays below the low-speed limit for one second
// is given up, well within the 10 s that DrainUntil allows.
HttpOptions QuickTimeouts() {
    HttpOptions options;
    options.connectTimeout = 2000ms;
    options.lowSpeedTime = 1s;
    return options;
}

}  // namespace

TEST_F(HttpClientTest, OkAnswerDeliversTextAndStatus) {
    HttpClient client(dispatcher);
    auto request = client.Get(http.Url("/hello"));
    // Completion is delivered by a drain and none has run yet, so this holds however fast the
    // server answers.
    EXPECT_FALSE(request.IsDone());
    ASSERT_TRUE(DrainUntilDone(dispatcher, request));
    const HttpResponse& r = request.Result();
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.curlCode, 0);
    EXPECT_EQ(r.Text(), "hello world");
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.IsConnectionError());
    EXPECT_FALSE(r.IsHttpError());
    // The 11 bytes of "hello world".
    EXPECT_EQ(request.BytesReceived(), 11);
    EXPECT_EQ(request.BytesTotal(), 11);
    EXPECT_EQ(request.Progress(), 1.0f);
}

TEST_F(HttpClientTest, ErrorStatusDeliversBodyAndIsAnHttpErrorOnly) {
    HttpClient client(dispatcher);
    auto request = client.Get(http.Url("/missing"));
    ASSERT_TRUE(DrainUntilDone(dispatcher, request));
    const HttpResponse& r = request.Result();
    EXPECT_TRUE(r.IsHttpError());
    EXPECT_FALSE(r.IsConnectionError());
    EXPECT_EQ(r.status, 404);
    // For curl the transfer went well; the failure lies only in the status. This is what separates
    // an HTTP error from a connection error.
    EXPECT_EQ(r.curlCode, 0);
    EXPECT_EQ(r.Text(), "{\"why\":\"not here\"}");
    // The message is made of the status line and the requested address.
    EXPECT_EQ(r.error, "HTTP/1.1 404 Not Found (" + http.Url("/missing") + ")");
}

TEST_F(HttpClientTest, RedirectsAreFollowedButNeverIntoLocalFiles) {
    HttpClient client(dispatcher);
    auto moved = client.Get(http.Url("/moved"));
    // Both requests are in flight together; the order of the waits below does not matter.
    auto toFile = client.Get(http.Url("/to-file"));
    ASSERT_TRUE(DrainUntilDone(dispatcher, moved));
    ASSERT_TRUE(DrainUntilDone(dispatcher, toFile));
    EXPECT_TRUE(moved.Result().Succeeded());
    EXPECT_EQ(moved.Result().Text(), "hello world");
    EXPECT_TRUE(toFile.Result().IsConnectionError());
    // The redirect target is refused because of its protocol, before the file is touched, so the
    // failure is a connection error without a body.
    EXPECT_EQ(toFile.Result().curlCode, CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_TRUE(toFile.Result().body.empty());
}

TEST_F(HttpClientTest, RefusedConnectionIsAConnectionError) {
    HttpClient client(dispatcher);
    auto request = client.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x");
    ASSERT_TRUE(DrainUntilDone(dispatcher, request));
    const HttpResponse& r = request.Result();
    EXPECT_TRUE(r.IsConnectionError());
    EXPECT_FALSE(r.IsHttpError());
    EXPECT_FALSE(r.IsCancelled());
    EXPECT_EQ(r.curlCode, CURLE_COULDNT_CONNECT);
    // No server answered, so there is no status to report.
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.error, HasSubstr("127.0.0.1"));
}

TEST_F(HttpClientTest, AddressesThatCannotBeFetchedAreConnectionErrors) {
    HttpClient client(dispatcher);
    // Bad addresses neither throw nor fail inside Get: the error arrives through the dispatcher
    // like any other result.
    const std::pair<std::string, int> cases[] = {
        {"", CURLE_URL_MALFORMAT},
        {"no scheme at all", CURLE_URL_MALFORMAT},
        {"ftp://127.0.0.1/x", CURLE_UNSUPPORTED_PROTOCOL},
        {"dict://127.0.0.1/x", CURLE_UNSUPPORTED_PROTOCOL},
    };
    for (const auto& [url, code] : cases) {
        SCOPED_TRACE(url);
        auto request = client.Get(url);
        ASSERT_TRUE(DrainUntilDone(dispatcher, request));
        EXPECT_TRUE(request.Result().IsConnectionError());
        EXPECT_EQ(request.Result().curlCode, code);
        EXPECT_FALSE(request.Result().error.empty());
    }
    // A default-made request stands for no transfer. Asking it for progress or cancelling it must
    // be harmless.
    HttpRequest<HttpResponse> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(client.Cancel(empty));
    EXPECT_EQ(empty.BytesReceived(), 0);
}

TEST_F(HttpClientTest, StalledServerIsEndedByTheLowSpeedLimit) {
    HttpClient client(dispatcher, QuickTimeouts());
    // The two routes fail at different points. /stall has already sent its headers, so status 200
    // is kept although the transfer fails; /silent sent nothing, so the status stays 0.
    for (auto [path, status] : {std::pair{"/stall", 200}, std::pair{"/silent", 0}}) {
        SCOPED_TRACE(path);
        auto request = client.Get(http.Url(path));
        ASSERT_TRUE(DrainUntilDone(dispatcher, request));
        const HttpResponse& r = request.Result();
        EXPECT_TRUE(r.IsConnectionError());
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.curlCode, CURLE_OPERATION_TIMEDOUT);
        EXPECT_THAT(r.error, HasSubstr("too slow"));
        EXPECT_TRUE(r.body.empty());
    }
}

// A server that keeps sending, only slowly, beats any low-speed window set low enough
// not to end a weak connection: the minimum average over the whole transfer ends it.
TEST_F(HttpClientTest, CrawlingServerIsEndedByTheMinimumAverageSpeed) {
    struct Case {
        const char* path;
        std::int64_t minAverageSpeed;
    };
    // 50 bytes/s with no announced size; half of an announced 200 kB, then nothing.
    for (const Case& c : {Case{"/trickle", 1000}, Case{"/half", 1000000}}) {
        // At one byte every 20 ms /trickle averages 50 bytes/s, below its minimum of 1000. /half
        // stops at 100000 bytes, so after one second its average is at most 100000 bytes/s, below
        // its minimum of 1000000.
        SCOPED_TRACE(c.path);
        HttpOptions options;
        // A limit of 1 byte/s over 60 s cannot fire within the 10 s wait, which leaves the minimum
        // average as the only rule that can end the transfer.
        options.lowSpeedLimit = 1;
        options.lowSpeedTime = 60s;
        // The average is judged only after this grace period, so a short transfer is not condemned
        // for its slow start.
        options.grace = 1000ms;
        options.minAverageSpeed = c.minAverageSpeed;
        HttpClient client(dispatcher, options);
        auto request = client.Get(http.Url(c.path));
        ASSERT_TRUE(DrainUntilDone(dispatcher, request));
        const HttpResponse& r = request.Result();
        EXPECT_TRUE(r.IsConnectionError());
        EXPECT_THAT(r.error, HasSubstr("Transfer too slow"));
        EXPECT_THAT(r.error, HasSubstr(http.Url(c.path)));
        EXPECT_TRUE(r.body.empty());
        // The same client must go on serving requests after it has ended one, and a quick answer
        // must pass despite the high minimum.
        auto quick = client.Get(http.Url("/hello"));
        ASSERT_TRUE(DrainUntilDone(dispatcher, quick));
        EXPECT_TRUE(quick.Result().Succeeded()) << quick.Result().error;
    }
}

TEST_F(HttpClientTest, ARequestMayLowerTheBodyLimitButNotRaiseIt) {
    HttpOptions options;
    // The limit in force is the smaller of this and the one given with the request; 0 in the
    // request means this one alone. So /big with 1000000 still fails at 4000, while /hello with 5
    // fails at 5.
    options.maxBytes = 4000;
    HttpClient client(dispatcher, options);
    struct Case {
        const char* path;
        std::int64_t maxBytes;
        const char* error;  // empty: delivered
    };
    const Case cases[] = {
        {"/hello", 0, ""},
        {"/hello", 5, "larger than the limit of 5 bytes"},
        {"/big", 1000, "larger than the limit of 1000 bytes"},
        {"/big-chunked", 1000, "larger than the limit of 1000 bytes"},
        {"/big", 1000000, "larger than the limit of 4000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.maxBytes));
        auto request = client.Get(http.Url(c.path), c.maxBytes);
        ASSERT_TRUE(DrainUntilDone(dispatcher, request));
        // Made into a string first, because comparing the pointers would compare addresses and not
        // text.
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(request.Result().Succeeded()) << request.Result().error;
        } else {
            EXPECT_TRUE(request.Result().IsConnectionError());
            EXPECT_THAT(request.Result().error, HasSubstr(c.error));
        }
    }
    // The limit also holds for converted downloads. A PNG is longer than 10 bytes by its signature
    // and header alone, so decoding is never reached.
    auto picture = client.GetTexture(http.Url("/picture.png"), 10);
    ASSERT_TRUE(DrainUntilDone(dispatcher, picture));
    EXPECT_THAT(picture.Result().response.error, HasSubstr("larger than the limit of 10 bytes"));
}

TEST_F(HttpClientTest, AClipLongerThanTheDecodeCapIsRefused) {
    HttpClient client(dispatcher);
    // The cap is half the length of the clip. The download itself succeeds, which is why the
    // failure counts as a decode error.
    auto song = GetAudioClip(client, http.Url("/song.mp3"), DecodeLimits{0.25});  // 0.5 s long
    ASSERT_TRUE(DrainUntilDone(dispatcher, song));
    EXPECT_TRUE(song.Result().response.IsDecodeError());
    EXPECT_THAT(song.Result().response.error,
                HasSubstr("MP3 stream is longer than the limit of 0.25 s"));
    EXPECT_EQ(song.Result().value, nullptr);
}

TEST_F(HttpClientTest, ProgressIsReadableWhileTheBodyArrives) {
    HttpClient client(dispatcher);
    auto request = client.Get(http.Url("/half"));
    // The server now waits at the gate, so the count cannot move past 100000 and the exact values
    // below are stable.
    ASSERT_TRUE(DrainUntil(dispatcher, [&] { return request.BytesReceived() >= 100000; }));
    EXPECT_EQ(request.BytesReceived(), 100000);
    EXPECT_EQ(request.BytesTotal(), 200000);
    // 100000 of 200000 bytes.
    EXPECT_FLOAT_EQ(request.Progress(), 0.5f);
    EXPECT_FALSE(request.IsDone());
    // Has to come before the next wait; otherwise the handler gives up after 10 s and the body
    // stays incomplete.
    halfGate.Open();
    ASSERT_TRUE(DrainUntilDone(dispatcher, request));
    EXPECT_EQ(request.Result().body.size(), 200000u);
    EXPECT_EQ(request.Progress(), 1.0f);
}

TEST_F(HttpClientTest, CancelCompletesAtOnceAndStopsTheTransfer) {
    HttpClient client(dispatcher);
    auto request = client.Get(http.Url("/trickle"));
    // Waits for the first byte so that a running transfer is cancelled, not one that is still
    // queued.
    ASSERT_TRUE(DrainUntil(dispatcher, [&] { return request.BytesReceived() > 0; }));

    EXPECT_TRUE(client.Cancel(request));
    // No drain lies between the cancel and this check: Cancel itself completes the request.
    ASSERT_TRUE(request.IsDone());
    const HttpResponse& r = request.Result();
    EXPECT_TRUE(r.IsCancelled());
    EXPECT_TRUE(r.IsConnectionError());
    EXPECT_EQ(r.error, "Request cancelled (" + http.Url("/trickle") + ")");
    // A second cancel finds the request already done and changes nothing.
    EXPECT_FALSE(client.Cancel(request));

    // The server sees the connection go.
    EXPECT_TRUE(DrainUntil(dispatcher, [&] { return trickleClientGone.load(); }));
    // The drains above may have delivered the end of the aborted transfer; it must not replace the
    // cancelled result.
    EXPECT_TRUE(request.Result().IsCancelled());
}

TEST_F(HttpClientTest, CancelBeforeTheTransferStartsWinsOverItsResult) {
    HttpClient client(dispatcher);
    auto plain = client.Get(http.Url("/hello"));
    auto picture = client.GetTexture(http.Url("/picture.png"));
    // Nothing has been drained since the requests were made, so whatever the network thread has
    // done by now, the caller has not seen a result and the cancel wins.
    EXPECT_TRUE(client.Cancel(plain));
    EXPECT_TRUE(client.Cancel(picture));
    auto after = client.Get(http.Url("/hello"));  // the client keeps working
    ASSERT_TRUE(DrainUntilDone(dispatcher, after));
    // One more drain gives late results of the cancelled requests a chance to arrive before the
    // checks.
    dispatcher.Drain();
    EXPECT_TRUE(plain.Result().IsCancelled());
    EXPECT_TRUE(picture.Result().response.IsCancelled());
    EXPECT_EQ(picture.Result().value, nullptr);
    EXPECT_TRUE(after.Result().Succeeded());
}

TEST_F(HttpClientTest, ACompletedRequestCannotBeCancelled) {
    HttpClient client(dispatcher);
    auto request = client.Get(http.Url("/hello"));
    ASSERT_TRUE(DrainUntilDone(dispatcher, request));
    // Once a result has been delivered, a cancel returns false and leaves it as it is.
    EXPECT_FALSE(client.Cancel(request));
    EXPECT_TRUE(request.Result().Succeeded());
}

TEST_F(HttpClientTest, ShuttingDownAnswersUnfinishedRequests) {
    // Declared outside the block because the request has to outlive the client that serves it.
    HttpRequest<HttpResponse> request;
    {
        HttpClient client(dispatcher);
        request = client.Get(http.Url("/trickle"));
        ASSERT_TRUE(DrainUntil(dispatcher, [&] { return request.BytesReceived() > 0; }));
    }
    // Delivers what the client queued while shutting down. This works because the dispatcher
    // outlives the client.
    dispatcher.Drain();
    ASSERT_TRUE(request.IsDone());
    EXPECT_TRUE(request.Result().IsCancelled());
    EXPECT_THAT(request.Result().error, HasSubstr("HTTP client shut down"));
}

TEST_F(HttpClientTest, BodiesBeyondTheLimitFail) {
    HttpOptions options;
    options.maxBytes = 1000;
    HttpClient client(dispatcher, options);
    // One body announces its 5000 bytes and the other does not; both must end with the same error.
    for (const char* path : {"/big", "/big-chunked"}) {
        SCOPED_TRACE(path);
        auto request = client.Get(http.Url(path));
        ASSERT_TRUE(DrainUntilDone(dispatcher, request));
        EXPECT_TRUE(request.Result().IsConnectionError());
        EXPECT_THAT(request.Result().error, HasSubstr("larger than the limit of 1000 bytes"));
        // What arrived before the limit was hit is not handed out as if it were a body.
        EXPECT_TRUE(request.Result().body.empty());
    }
}

TEST_F(HttpClientTest, LocalFilesHaveNoStatus) {
    // The process id keeps test programs running at the same time out of each other's folders.
    auto folder =
        std::filesystem::temp_directory_path() / ("orbitune-http-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // request starts.
    std::ofstream(folder / "feed.json") << "[1,2]";
    const std::string base = FileUrlForFolder(folder);

    HttpClient client(dispatcher, test::LocalTestHttp());
    auto present = client.Get(base + "feed.json");
    auto missing = client.Get(base + "nothing.json");
    ASSERT_TRUE(DrainUntilDone(dispatcher, present));
    ASSERT_TRUE(DrainUntilDone(dispatcher, missing));
    // Only after both requests are done, since the client reads the file on another thread.
    std::filesystem::remove_all(folder);

    EXPECT_TRUE(present.Result().Succeeded());
    // Files have no HTTP status, so success cannot be recognised by 200; callers must ask
    // Succeeded().
    EXPECT_EQ(present.Result().status, 0);
    EXPECT_EQ(present.Result().Text(), "[1,2]");
    EXPECT_EQ(present.BytesTotal(), 5);
    EXPECT_TRUE(missing.Result().IsConnectionError());
    EXPECT_EQ(missing.Result().curlCode, CURLE_FILE_COULDNT_READ_FILE);
    EXPECT_EQ(missing.Result().status, 0);
}

// A file: address is read only inside the local content folders, and only when it names a
// regular file: a named pipe, a device, a socket, a folder or a link out of the folders
// is refused at once (a pipe would otherwise hold the network thread in open() for ever).
TEST_F(HttpClientTest, LocalFilesAreReadOnlyInsideTheContentFoldersAndOnlyWhenRegular) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("orbitune-local-" + std::to_string(::getpid()));
    // A sibling of the test folder. From the permitted folder "in" it is reached by going up
    // twice, which the encoded ..%2f..%2f row tries.
    const auto outside = folder.string() + "-outside";
    std::filesystem::create_directories(folder / "in");
    std::filesystem::create_directories(outside);
    std::ofstream(folder / "in" / "feed.json") << "[1,2]";
    std::ofstream(folder / "in" / "big.bin") << std::string(5000, 'x');
    std::ofstream(std::filesystem::path(outside) / "secret.txt") << "secret";
    ASSERT_EQ(::mkfifo((folder / "in" / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(std::filesystem::path(outside) / "secret.txt",
                                    folder / "in" / "link-out");
    // The links differ only in where they lead. What counts is the target: this one stays inside
    // and is read, while link-out and zero are refused though their names lie inside.
    std::filesystem::create_symlink(folder / "in" / "feed.json", folder / "in" / "link-in");
    std::filesystem::create_symlink("/dev/zero", folder / "in" / "zero");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Binding a Unix socket creates an entry in the file system, which gives the folder a socket
    // to refuse.
    const std::string socketPath = (folder / "in" / "socket").string();
    // Copies one byte less than the field holds; the zeroed struct supplies the terminator.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    HttpOptions options;
    // Only the inner folder is permitted, not its parent.
    options.localFolders = {folder / "in"};
    HttpClient client(dispatcher, options);
    const std::string base = FileUrlForFolder(folder / "in");
    struct Case {
        // Exactly one of body and error is set in each row, and the body decides which checks run.
        std::string url;
        const char* body;   // read when set
        const char* error;  // else a part of the error
    };
    // The address forms vary too: an upper-case scheme and the host localhost are accepted,
    // another host is not. The base folder itself is refused with the same message as a path
    // outside.
    const Case cases[] = {
        {base + "feed.json", "[1,2]", nullptr},
        {base + "link-in", "[1,2]", nullptr},
        {"FILE://localhost" + (folder / "in" / "feed.json").string(), "[1,2]", nullptr},
        {base + "pipe", nullptr, "The local file is a named pipe, not a file"},
        {base + "socket", nullptr, "The local file is a socket, not a file"},
        {base + "zero", nullptr, "The local file lies outside the local content folders"},
        {"file:///dev/zero", nullptr, "The local file lies outside the local content folders"},
        {base + "link-out", nullptr, "The local file lies outside the local content folders"},
        {base + "..%2f..%2f" + std::filesystem::path(outside).filename().string() + "/secret.txt",
         nullptr, "The local file lies outside the local content folders"},
        {FileUrlForFolder(outside) + "secret.txt", nullptr,
         "The local file lies outside the local content folders"},
        {base, nullptr, "The local file lies outside the local content folders"},
        {base + "missing.json", nullptr, "The local file cannot be read"},
        {"file://otherhost/etc/passwd", nullptr, "The local file is not on this machine"},
        {base + "big.bin", nullptr, "larger than the limit of 4096 bytes"},
    };
    std::vector<HttpRequest<HttpResponse>> requests;
    for (const Case& c : cases) {
        // All requests are started before any is awaited. The limit of 4096 bytes lets the small
        // feed through and stops big.bin with its 5000.
        requests.push_back(client.Get(c.url, 4096));
    }
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        // Stops at the first request that does not finish, as Result() is meaningful only once it
        // is done.
        ASSERT_TRUE(DrainUntilDone(dispatcher, requests[i]));
        const HttpResponse& response = requests[i].Result();
        if (cases[i].body) {
            EXPECT_TRUE(response.Succeeded()) << response.error;
            EXPECT_EQ(response.Text(), cases[i].body);
        } else {
            EXPECT_TRUE(response.IsConnectionError());
            EXPECT_THAT(response.error, HasSubstr(cases[i].error));
        }
    }
    ::close(listening);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(outside);
}

TEST_F(HttpClientTest, PictureIsDecodedIntoATexture) {
    auto folder =
        std::filesystem::temp_directory_path() / ("orbitune-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Binary mode and an explicit length, because a PNG contains zero bytes.
    std::ofstream(folder / "a.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    HttpClient client(dispatcher, test::LocalTestHttp());
    auto overHttp = client.GetTexture(http.Url("/picture.png"));
    auto fromFile = client.GetTexture(FileUrlForFolder(folder) + "a.png");
    ASSERT_TRUE(DrainUntilDone(dispatcher, overHttp));
    ASSERT_TRUE(DrainUntilDone(dispatcher, fromFile));
    std::filesystem::remove_all(folder);

    // Both sources must give the same texture; only the name differs, as it is the address.
    for (const auto* request : {&overHttp, &fromFile}) {
        const HttpContent<Texture>& result = request->Result();
        ASSERT_TRUE(result.response.Succeeded()) << result.response.error;
        // An ASSERT, because the texture is dereferenced next.
        ASSERT_NE(result.value, nullptr);
        const Texture& texture = *result.value;
        EXPECT_EQ(texture.Width(), 3);
        EXPECT_EQ(texture.Height(), 2);
        EXPECT_EQ(texture.Pixels(), kPixels);
        // Column 1 of row 0 is the second pixel in the list, opaque green, so pixels are addressed
        // column first and rows run in the order of the encoded picture.
        EXPECT_EQ(texture.PixelAt(1, 0), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
        EXPECT_EQ(texture.Name(), request->Url());
        // The encoded bytes are dropped once the texture exists.
        EXPECT_TRUE(result.response.body.empty());
    }
}

TEST_F(HttpClientTest, BodyThatIsNotAPictureIsADecodeError) {
    HttpClient client(dispatcher);
    // Plain text with status 200: the transfer succeeds and only the decoding fails, so just one
    // of the three error kinds may be reported.
    auto notAPicture = client.GetTexture(http.Url("/hello"));
    auto notFound = client.GetTexture(http.Url("/missing"));
    ASSERT_TRUE(DrainUntilDone(dispatcher, notAPicture));
    ASSERT_TRUE(DrainUntilDone(dispatcher, notFound));

    const HttpResponse& bad = notAPicture.Result().response;
    EXPECT_TRUE(bad.IsDecodeError());
    EXPECT_FALSE(bad.IsConnectionError());
    EXPECT_FALSE(bad.IsHttpError());
    // The status of the answer survives the decode error.
    EXPECT_EQ(bad.status, 200);
    EXPECT_THAT(bad.error, HasSubstr("Cannot decode picture " + http.Url("/hello") + ": "));
    EXPECT_EQ(notAPicture.Result().value, nullptr);

    // An error page is not decoded; its body stays for the caller.
    EXPECT_TRUE(notFound.Result().response.IsHttpError());
    EXPECT_EQ(notFound.Result().value, nullptr);
    EXPECT_EQ(notFound.Result().response.Text(), "{\"why\":\"not here\"}");
}

TEST_F(HttpClientTest, Mp3IsDecodedIntoAnAudioClip) {
    HttpClient client(dispatcher);
    auto song = GetAudioClip(client, http.Url("/song.mp3"));
    // Text sent through the audio decoder must give an error and no clip, not an empty clip.
    auto notASong = GetAudioClip(client, http.Url("/hello"));
    ASSERT_TRUE(DrainUntilDone(dispatcher, song));
    ASSERT_TRUE(DrainUntilDone(dispatcher, notASong));

    ASSERT_TRUE(song.Result().response.Succeeded()) << song.Result().response.error;
    ASSERT_NE(song.Result().value, nullptr);
    // Half a second at 44100 samples per second.
    EXPECT_EQ(song.Result().value->samples(), 22050);
    EXPECT_EQ(song.Result().value->name(), http.Url("/song.mp3"));
    EXPECT_TRUE(notASong.Result().response.IsDecodeError());
    EXPECT_FALSE(notASong.Result().response.error.empty());
    EXPECT_EQ(notASong.Result().value, nullptr);
}

TEST_F(HttpClientTest, ConversionRunsOffTheMainThreadAndSurvivesThrowing) {
    HttpClient client(dispatcher);
    const auto mainThread = std::this_thread::get_id();
    // The converter returns the id of the thread it runs on, which shows that the work is done
    // away from the main thread.
    auto converted = client.GetConverted<std::thread::id>(
        http.Url("/hello"), [](const HttpResponse&, std::string&, const std::atomic<bool>&) {
            return std::make_shared<std::thread::id>(std::this_thread::get_id());
        });
    auto throwing = client.GetConverted<int>(
        http.Url("/hello"),
        [](const HttpResponse&, std::string&, const std::atomic<bool>&) -> std::shared_ptr<int> {
            // The exception must not escape from the client's thread. It is caught there and its
            // text becomes the error of the result.
            throw std::runtime_error("converter broke");
        });
    ASSERT_TRUE(DrainUntilDone(dispatcher, converted));
    ASSERT_TRUE(DrainUntilDone(dispatcher, throwing));
    ASSERT_NE(converted.Result().value, nullptr);
    EXPECT_NE(*converted.Result().value, mainThread);
    EXPECT_TRUE(throwing.Result().response.IsDecodeError());
    EXPECT_EQ(throwing.Result().response.error, "converter broke");
}

namespace {

// Fetches one address from a routine and notes where and when it resumed.
class Fetcher : public Component {
  public:
    // Both are filled in after AddComponent and before the first frame; Start() relies on them.
    HttpClient* client = nullptr;
    std::string url;
    // Doubles as the flag that the routine has finished, so the test loop polls it.
    std::optional<HttpResponse> response;
    std::thread::id resumedOn;
    int resumedFrame = -1;

    // Runs the routine up to its first co_await; the rest follows when the answer is there.
    void Start() override { StartCoroutine(Fetch()); }

    Routine Fetch() {
        // Suspends until the request completes, without blocking the frame loop.
        HttpResponse answer = co_await client->Get(url);
        resumedOn = std::this_thread::get_id();
        resumedFrame = time().frameCount();
        // Set last, so the thread and the frame are already noted when the test sees a response.
        response = std::move(answer);
    }
};

}  // namespace

TEST_F(HttpClientTest, RoutineResumesOnTheMainThreadWithTheResponse) {
    Engine engine;
    // Uses the engine's own dispatcher, so answers are delivered while frames run. Declared after
    // the engine, the client is destroyed before it.
    HttpClient client(engine.dispatcher());
    auto* fetcher = engine.scene().CreateObject("fetcher")->AddComponent<Fetcher>();
    fetcher->client = &client;
    fetcher->url = http.Url("/missing");

    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Running frames takes the place of DrainUntil here. The deadline turns a routine that never
    // resumes into a failure instead of a hang.
    while (!fetcher->response && std::chrono::steady_clock::now() < deadline) {
        engine.RunFrame(1.0 / 60.0);
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(fetcher->response.has_value());
    // The answer came from a network thread, but the routine has to continue on the thread that
    // runs the frames.
    EXPECT_EQ(fetcher->resumedOn, std::this_thread::get_id());
    EXPECT_GT(fetcher->resumedFrame, 0);
    // An HTTP error is handed to the routine as an ordinary response and does not throw out of the
    // co_await.
    EXPECT_EQ(fetcher->response->status, 404);
    EXPECT_EQ(fetcher->response->Text(), "{\"why\":\"not here\"}");
}
