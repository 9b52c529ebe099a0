#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace orbitune::test {

// A real HTTP server on 127.0.0.1 at a free port, run by cpp-httplib on its own
// threads. Register routes on server() before Start().
class LoopbackHttpServer {
  public:
    LoopbackHttpServer() {
        // One request per connection: a stopped server then has no idle connections to
        // wait out.
        _server.set_keep_alive_max_count(1);
    }
    ~LoopbackHttpServer() { Stop(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& server() { return _server; }

    bool Start() {
        _port = _server.bind_to_any_port("127.0.0.1");
        if (_port <= 0) {
            return false;
        }
        _thread = std::thread([this] { _server.listen_after_bind(); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!_server.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return _server.is_running();
    }

    void Stop() {
        if (_thread.joinable()) {
            _server.stop();
            _thread.join();
        }
    }

    int port() const { return _port; }
    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
    }

  private:
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
};

// Holds a handler until the test opens it (or the wait times out).
class Gate {
  public:
    void Open() {
        {
            std::lock_guard lock(_mutex);
            _open = true;
        }
        _wake.notify_all();
    }
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(_mutex);
        return _wake.wait_for(lock, timeout, [this] { return _open; });
    }
    bool IsOpen() {
        std::lock_guard lock(_mutex);
        return _open;
    }

  private:
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _open = false;
};

// What the endless bodies of one server sent, and how many of them the client hung up on.
struct EndlessTally {
    std::atomic<std::int64_t> bytesSent{0};
    std::atomic<int> hungUp{0};
};

// A handler whose chunked body never ends: blocks of 64 KiB until the client hangs up.
inline httplib::Server::Handler EndlessBody(std::shared_ptr<EndlessTally> tally) {
    return [tally](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream", [tally](size_t, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, '\x5a');
                if (!sink.write(block.data(), block.size())) {
                    ++tally->hungUp;
                    return false;
                }
                tally->bytesSent += static_cast<std::int64_t>(block.size());
                return true;
            });
    };
}

}  // namespace orbitune::test
