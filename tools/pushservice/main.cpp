// orbitune-push: the loopback push service the game subscribes to, and its sender.
//
//   orbitune-push serve [--port N] [--key-file FILE]
//   orbitune-push send --topic T --title T --body B [--url URL] [--key-file FILE]
#include "PushService.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using orbitune::pushservice::PushService;

// Runs the push service on the local machine or sends one message to it, depending on the first
// argument. The two sides meet through the sender key file: Serve reads it or creates it, and Send
// reads it and presents the key as a bearer token. Serve keeps the main thread for waiting on
// signals while a second thread listens. Both sides take their defaults from the same port
// constant and the same key path, so a plain send reaches a plain serve.
constexpr int DefaultPort = 8766;

struct Arguments {
    std::string command;
    std::map<std::string, std::string> options;
};

// After the command, arguments come strictly in pairs: "--port 9000" is stored as "port" with
// "9000". There are no flags without a value here, and the next argument is taken as the value
// even if it starts with dashes.
bool Parse(int argc, char** argv, Arguments& out) {
    if (argc < 2) {
        return false;
    }
    out.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc) {
            std::fprintf(stderr, "orbitune-push: %s needs a value\n", name.c_str());
            return false;
        }
        out.options[name.substr(2)] = argv[++i];
    }
    return true;
}

// A missing option and one given as empty look the same when no fallback is passed; Send relies on
// that to refuse both for the topic.
std::string Option(const Arguments& args, const std::string& name, std::string fallback = {}) {
    auto found = args.options.find(name);
    return found == args.options.end() ? fallback : found->second;
}

// The sender key lives beside the game's data, readable by its owner only.
fs::path DefaultKeyFile() {
    // A variable that is set but empty counts as unset, so the path falls back to the home
    // directory and does not become a relative one.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        return fs::path(data) / "orbitune" / "push-sender.key";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".local/share/orbitune/push-sender.key";
}

bool ReadKey(const fs::path& file, std::string& key) {
    std::ifstream in(file);
    std::getline(in, key);
    // Reaching the end of the file is accepted because a key without a closing newline sets eof. A
    // file that cannot be opened sets only the fail bit and gives false, and an empty one falls to
    // the length test. Keys from MakeKey are 64 hex digits, well above the minimum of 32.
    return in.good() || in.eof() ? key.size() >= 32 : false;
}

bool MakeKey(const fs::path& file, std::string& key) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    key = orbitune::pushservice::RandomHex(32);
    // The mask applies when the file is created: the usual 0666 becomes 0600. It belongs to the
    // whole process, so it is put back right after, and this must run before other threads start.
    const mode_t previous = umask(077);
    std::ofstream out(file, std::ios::trunc);
    out << key << "\n";
    umask(previous);
    // The text may still sit in the stream's buffer, so only the flush shows whether it could be
    // written. An open that failed, for example because the directory could not be made, also ends
    // up as false here.
    return static_cast<bool>(out.flush());
}

int Serve(const Arguments& args) {
    const fs::path keyFile = Option(args, "key-file", DefaultKeyFile().string());
    std::string key;
    // An existing key is tried first, so a restart keeps the key that senders already use.
    if (!ReadKey(keyFile, key) && !MakeKey(keyFile, key)) {
        std::fprintf(stderr, "orbitune-push: cannot write the sender key to %s\n", keyFile.c_str());
        return 1;
    }
    const int wanted = std::atoi(Option(args, "port", std::to_string(DefaultPort)).c_str());
    // The signals that end the service are taken by the main thread alone, which then
    // lets waiting polls answer and stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the listening thread starts, because a new thread inherits the mask, and
    // sigwait below needs the signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    PushService service(key);
    httplib::Server server;
    service.Mount(server);
    // Only this machine can reach it, and only one service a port: httplib's default
    // SO_REUSEPORT would let a second one share it silently.
    server.set_socket_options([](socket_t sock) {
        // Lets a restarted service take the port again while old connections are still winding
        // down.
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // Port 0 asks the system for any free port and yields the one it chose; otherwise the result
    // is the wanted port or -1. Binding here, before the thread starts, lets a failure end the
    // program with a message.
    const int port = wanted == 0 ? server.bind_to_any_port("127.0.0.1")
                                 : (server.bind_to_port("127.0.0.1", wanted) ? wanted : -1);
    if (port <= 0) {
        std::fprintf(stderr,
                     "orbitune-push: cannot listen on 127.0.0.1:%d (is another program using "
                     "it?); pick another with --port N\n",
                     wanted);
        return 1;
    }
    std::thread listening([&server] { server.listen_after_bind(); });
    std::printf("orbitune-push: serving on http://127.0.0.1:%d/ (sender key in %s)\n", port,
                keyFile.c_str());
    // Standard output is buffered in blocks when it goes to a pipe or file, and the wait below
    // would hold the line back.
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    service.Shutdown();
    server.stop();
    // The thread uses server by reference, and destroying a joinable std::thread ends the program,
    // so it has to finish before either goes out of scope.
    listening.join();
    return 0;
}

int Send(const Arguments& args) {
    const std::string topic = Option(args, "topic");
    if (topic.empty()) {
        std::fprintf(stderr, "orbitune-push: send needs --topic\n");
        return 2;
    }
    const fs::path keyFile = Option(args, "key-file", DefaultKeyFile().string());
    std::string key;
    // Never creates a key, unlike Serve: a fresh one would not match what a running service holds.
    if (!ReadKey(keyFile, key)) {
        std::fprintf(stderr, "orbitune-push: no sender key in %s (is the service running?)\n",
                     keyFile.c_str());
        return 1;
    }
    nlohmann::json message{
        {"topic", topic},
        {"notification", {{"title", Option(args, "title")}, {"body", Option(args, "body")}}}};
    const std::string url =
        Option(args, "url", "http://127.0.0.1:" + std::to_string(DefaultPort) + "/");
    // The client takes scheme, host and port only.
    std::string origin = url;
    while (!origin.empty() && origin.back() == '/') {
        origin.pop_back();
    }
    httplib::Client client(origin);
    client.set_bearer_token_auth(key);
    // The default handler throws on text that is not valid UTF-8, which a command line can
    // contain; replace puts U+FFFD in its place.
    const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto result = client.Post("/send", body, "application/json");
    // False means no HTTP response arrived at all, so the status and body may be read only after
    // this test.
    if (!result) {
        std::fprintf(stderr, "orbitune-push: the service at %s did not answer\n", url.c_str());
        return 1;
    }
    if (result->status != 200) {
        std::fprintf(stderr, "orbitune-push: the service refused the message (%d): %s\n",
                     result->status, result->body.c_str());
        return 1;
    }
    std::printf("%s\n", result->body.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    // Parse runs first, so the command is compared only once it has been filled in.
    if (!Parse(argc, argv, args) || (args.command != "serve" && args.command != "send")) {
        std::fprintf(stderr,
                     "usage: orbitune-push serve [--port N] [--key-file FILE]\n"
                     "       orbitune-push send --topic T --title T --body B [--url URL] "
                     "[--key-file FILE]\n");
        return 2;
    }
    return args.command == "serve" ? Serve(args) : Send(args);
}
