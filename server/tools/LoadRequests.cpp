// orbitune-load-requests: signed submissions for a load test of orbitune-server, one a
// line ("<signature>\t<body>"), each with its own nonce, spread over many players so the
// per-player limits are not what is measured. load.lua feeds them to wrk.
#include "platform/io/InstallationKey.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using orbitune::InstallationKey;
    if (argc < 5) {
        std::cerr << "usage: orbitune-load-requests COUNT PLAYERS OUT REPLAY...\n";
        return 2;
    }
    const int count = std::stoi(argv[1]);
    const int players = std::stoi(argv[2]);
    std::ofstream out(argv[3], std::ios::binary);
    std::vector<std::string> replays;
    for (int i = 4; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Encoded once here, since each replay may go into many bodies.
        replays.push_back(InstallationKey::ToBase64(bytes.str()));
    }
    const std::filesystem::path keys =
        std::filesystem::temp_directory_path() / "orbitune-load-keys";
    std::vector<InstallationKey> made;
    for (int p = 0; p < players; ++p) {
        std::string error;
        std::string warning;
        auto key = InstallationKey::LoadOrCreate(keys / std::to_string(p), error, warning);
        if (!key) {
            std::cerr << error << "\n";
            return 1;
        }
        made.push_back(*key);
    }
    // The keys live on in made, so their files are no longer needed. The next invocation creates
    // new players.
    std::filesystem::remove_all(keys);
    // All requests carry this one time, and the server refuses old timestamps, so the output
    // should be used soon after it is made.
    const long long now = static_cast<long long>(std::time(nullptr));
    for (int i = 0; i < count; ++i) {
        // Players and replays both go round in turn: with 4 players and 2 replays, request 5 comes
        // from player 1 with replay 1.
        const InstallationKey& key = made[static_cast<size_t>(i % players)];
        const std::string body =
            nlohmann::json{{"player", key.PlayerId()},
                           {"publicKey", InstallationKey::ToBase64(key.PublicKey())},
                           {"nonce", InstallationKey::RandomHex(16)},
                           {"timestamp", now},
                           {"replay", replays[static_cast<size_t>(i) % replays.size()]}}
                .dump();
        // Neither Base64 nor dumped JSON contains a raw tab or line break, so both can serve as
        // separators. The signature covers the body without its line break.
        out << InstallationKey::ToBase64(key.Sign(body)) << '\t' << body << '\n';
    }
    return 0;
}
