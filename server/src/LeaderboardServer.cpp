/*
 * Serves song leaderboards over HTTP: it takes signed replays, has workers verify them and answers
 * board queries as JSON. The constructor sets up the pools, limits and routes; Bind must come
 * before Serve, and board requests need the schema that Migrate brings up to date. Requests pass
 * the per-address limit before they reach a route. A submission then goes through form checks,
 * signature, nonce, decoding and verification, and only a run whose result matches its claim is
 * recorded. The HTTP threads share the limiters, the verifier and the database pool.
 */
#include "LeaderboardServer.h"

#include "Migrations.h"
#include "data/Replay.h"
#include "platform/Log.h"
#include "platform/io/InstallationKey.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <regex>

namespace orbitune::server {

namespace {

using Json = nlohmann::json;

// The refusal texts in Top and Player repeat these bounds in words, and their length checks allow
// just enough digits for them (3 for 100, 2 for 25), so a new bound has to be carried over there.
constexpr int kTopMax = 100;
constexpr int kAroundDefault = 5;
constexpr int kAroundMax = 25;
constexpr size_t kLevelNameMax = 200;
const char* const kSignatureHeader = "X-Orbitune-Signature";

// An answer of the service's own: a status and a JSON body.
void Answer(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& response, int status, const std::string& why) {
    Answer(response, status, {{"error", why}});
}

void RetryAfter(httplib::Response& response, double seconds) {
    // Rounded up so that a client does not come back too early: a wait of 0.2 s is sent as 1.
    response.set_header("Retry-After", std::to_string(static_cast<long>(std::ceil(seconds))));
}

// Uppercase digits are refused, so an id or nonce has a single spelling and can be compared as
// plain text.
bool IsHex(const std::string& text, size_t low, size_t high) {
    return text.size() >= low && text.size() <= high &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A song's name as a board key: what the game's levels are called, nothing stranger.
bool IsLevelName(const std::string& name) {
    if (name.empty() || name.size() > kLevelNameMax) {
        return false;
    }
    // The limit above counts bytes, not characters. The cast matters where char is signed: bytes
    // of a UTF-8 letter would be negative there, fall below 0x20 and be taken for control
    // characters.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

Json EntryJson(const BoardEntry& entry) {
    return {{"rank", entry.rank},
            {"player", entry.player},
            {"score", entry.score},
            {"achievedAt", entry.achievedAt}};
}

Json EntriesJson(const std::vector<BoardEntry>& entries) {
    // Starts as an array so that an empty board is sent as [] and not as null.
    Json list = Json::array();
    for (const BoardEntry& entry : entries) {
        list.push_back(EntryJson(entry));
    }
    return list;
}

// Used only to word a refusal, next to the result the verifier reports. Whether the two agree is
// decided by the verdict, not by comparing this text.
std::string ClaimText(const RunSummary& claim) {
    return Json{{"outcome", RunOutcomeName(claim.outcome)},
                {"score", claim.score},
                {"hits", claim.hits},
                {"misses", claim.misses},
                {"obstacles", claim.obstacles},
                {"health", claim.health},
                {"diamonds", claim.diamonds},
                {"frames", claim.frames}}
        .dump();
}

// A submission's members, each checked for its kind and form.
struct Submission {
    std::string player;
    std::string nonce;
    long long timestamp = 0;
    // The decoded bytes, not the base64 text of the request.
    std::string replay;
    // Empty when the body carries no key; Submit then looks up the registered one.
    std::optional<std::string> publicKey;
};

// Returns an empty string on success and otherwise the reason for the client. The output is filled
// only after the last check, so a refused body leaves it untouched.
std::string ReadSubmission(const std::string& body, Submission& out) {
    // With exceptions turned off, a syntax error comes back as a discarded value, so bad input
    // ends in a 400 and not in the exception handler's 500.
    const Json root = Json::parse(body, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return "the body is not a JSON object";
    }
    // An unknown name is an error, so a misspelt optional member such as "publickey" is reported
    // instead of being silently ignored.
    for (const auto& [name, value] : root.items()) {
        if (name != "player" && name != "nonce" && name != "timestamp" && name != "replay" &&
            name != "publicKey") {
            return "unknown member \"" + name + "\"";
        }
    }
    // Gives null both for a missing member and for one that is not a string. The pointers lead
    // into root and are valid only as long as it lives.
    auto text = [&](const char* name) -> const Json* {
        auto found = root.find(name);
        return found != root.end() && found->is_string() ? &*found : nullptr;
    };
    const Json* player = text("player");
    const Json* nonce = text("nonce");
    const Json* replay = text("replay");
    if (!player || !IsHex(player->get<std::string>(), 32, 32)) {
        return "\"player\" must be 32 lowercase hexadecimal digits";
    }
    if (!nonce || !IsHex(nonce->get<std::string>(), 32, 64)) {
        return "\"nonce\" must be 32 to 64 lowercase hexadecimal digits";
    }
    if (!root.contains("timestamp") || !root["timestamp"].is_number_integer()) {
        return "\"timestamp\" must be a whole number of seconds since 1970";
    }
    if (!replay) {
        return "\"replay\" must be the replay file in base64";
    }
    std::optional<std::string> bytes = InstallationKey::FromBase64(replay->get<std::string>());
    if (!bytes) {
        return "\"replay\" is not base64";
    }
    // The key may be left out, but once the member is there it must be right: null or a number is
    // refused, not treated as absent.
    if (root.contains("publicKey")) {
        const Json* key = text("publicKey");
        std::optional<std::string> raw =
            key ? InstallationKey::FromBase64(key->get<std::string>()) : std::nullopt;
        if (!raw || raw->size() != InstallationKey::PublicKeyBytes) {
            return "\"publicKey\" must be a 32-byte Ed25519 key in base64";
        }
        out.publicKey = std::move(raw);
    }
    out.player = player->get<std::string>();
    out.nonce = nonce->get<std::string>();
    out.timestamp = root["timestamp"].get<long long>();
    out.replay = std::move(*bytes);
    return "";
}

}  // namespace

// The initializers read _config because the parameter has been moved from. _board keeps a
// reference to _database, so the pool has to be constructed before it and outlive it.
LeaderboardServer::LeaderboardServer(ServerConfig config)
    : _config(std::move(config)),
      _database(_config.database, _config.databaseConnections),
      _board(_database),
      _verifier(VerifierPool::Options{
          _config.workerProgram,
          _config.assetsDir.empty()
              ? std::vector<std::string>{"--verify-worker"}
              : std::vector<std::string>{"--verify-worker", "--assets", _config.assetsDir},
          _config.verifyWorkers, _config.verifyQueue,
          std::chrono::seconds(_config.verifyTimeoutSeconds)}),
      _requestsByAddress(_config.requestsPerMinutePerAddress, _config.requestBurstPerAddress),
      _submitsByAddress(_config.submitsPerMinutePerAddress, _config.submitBurstPerAddress),
      _submitsByPlayer(_config.submitsPerMinutePerPlayer, _config.submitBurstPerPlayer),
      _http(std::make_unique<httplib::Server>()) {
    Routes();
}

LeaderboardServer::~LeaderboardServer() {
    Stop();
}

void LeaderboardServer::Migrate() {
    auto db = _database.Acquire();
    for (int version : ApplyMigrations(*db, BundledMigrations())) {
        Log::Info("Applied schema migration " + std::to_string(version));
    }
}

// Returns the port actually bound, or -1 on failure. Port 0 lets the system choose a free one, so
// the caller learns the number only from here.
int LeaderboardServer::Bind() {
    if (_config.port == 0) {
        return _http->bind_to_any_port(_config.listenAddress);
    }
    return _http->bind_to_port(_config.listenAddress, _config.port) ? _config.port : -1;
}

// Blocks until Stop is called, which therefore has to come from another thread, and needs a
// successful Bind first.
bool LeaderboardServer::Serve() {
    return _http->listen_after_bind();
}

void LeaderboardServer::Stop() {
    _http->stop();
}

void LeaderboardServer::Routes() {
    httplib::Server& http = *_http;
    const size_t threads = static_cast<size_t>(_config.httpThreads);
    // httplib calls this factory when it starts listening and takes ownership of the queue. The
    // thread count is captured by value because the lambda outlives this method.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_payload_max_length(static_cast<size_t>(_config.maxBodyBytes));
    http.set_read_timeout(std::chrono::seconds(10));
    http.set_write_timeout(std::chrono::seconds(10));
    // Runs ahead of the routes, so health checks use up an address's allowance too. Handled stops
    // the routing and sends the answer AdmitAddress has already written.
    http.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            return AdmitAddress(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                                   : httplib::Server::HandlerResponse::Handled;
        });
    http.set_exception_handler(
        [](const httplib::Request& request, httplib::Response& response, std::exception_ptr e) {
            std::string what = "unknown";
            try {
                std::rethrow_exception(e);
            } catch (const DatabaseError& error) {
                Log::Error(std::string("Database: ") + error.what() + " (" + request.path + ")");
                Refuse(response, 503, "the leaderboards are unavailable; try again later");
                RetryAfter(response, 30);
                return;
            } catch (const std::exception& error) {
                what = error.what();
            } catch (...) {
            }
            Log::Error("Request " + request.path + " failed: " + what);
            Refuse(response, 500, "internal error");
        });
    http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // httplib calls this for its own errors and for the ones the handlers answered; the latter
        // already have a body, which must not be replaced.
        if (response.body.empty()) {
            Refuse(response, response.status,
                   response.status == 413 ? "the body is larger than the server takes"
                   : response.status == 404
                       ? "no such resource"
                       : "the request cannot be served (" + std::to_string(response.status) + ")");
        }
    });
    http.Post("/v1/runs", [this](const httplib::Request& request, httplib::Response& response) {
        Submit(request, response);
    });
    http.Get(R"(/v1/songs/([^/]+)/top)",
             [this](const httplib::Request& request, httplib::Response& response) {
                 Top(request, response);
             });
    // The pattern admits only well-formed player ids, so a malformed one ends as a 404 and Player
    // need not check it again.
    http.Get(R"(/v1/songs/([^/]+)/players/([0-9a-f]{32}))",
             [this](const httplib::Request& request, httplib::Response& response) {
                 Player(request, response);
             });
    http.Get("/v1/best", [this](const httplib::Request& request, httplib::Response& response) {
        Best(request, response);
    });
    http.Get("/v1/health", [](const httplib::Request&, httplib::Response& response) {
        Answer(response, 200, {{"status", "ok"}});
    });
}

bool LeaderboardServer::AdmitAddress(const httplib::Request& request, httplib::Response& response) {
    double wait = 0;
    if (_requestsByAddress.Take(request.remote_addr, wait)) {
        return true;
    }
    Refuse(response, 429, "too many requests from this address");
    RetryAfter(response, wait);
    return false;
}

// The checks run roughly from cheap to costly, and nothing is written to the database before the
// signature has been verified. Each step relies on the ones above it, so the order is part of the
// behaviour.
void LeaderboardServer::Submit(const httplib::Request& request, httplib::Response& response) {
    const std::string from = request.remote_addr;
    double wait = 0;
    if (!_submitsByAddress.Take(from, wait)) {
        Refuse(response, 429, "too many submissions from this address");
        RetryAfter(response, wait);
        return;
    }
    // Logs the refusal as well as sending it. The answers for rate limits and for a full or slow
    // queue call Refuse directly and leave no such log line.
    auto refuse = [&](int status, const std::string& why) {
        Log::Info("Submission from " + from + " refused (" + std::to_string(status) + "): " + why);
        Refuse(response, status, why);
    };
    Submission submission;
    if (std::string why = ReadSubmission(request.body, submission); !why.empty()) {
        refuse(400, why);
        return;
    }
    if (!_submitsByPlayer.Take(submission.player, wait)) {
        Refuse(response, 429, "too many submissions from this player");
        RetryAfter(response, wait);
        return;
    }
    std::optional<std::string> signature;
    if (request.has_header(kSignatureHeader)) {
        signature = InstallationKey::FromBase64(request.get_header_value(kSignatureHeader));
    }
    // A missing header and undecodable base64 both arrive here as an empty optional.
    if (!signature || signature->size() != InstallationKey::SignatureBytes) {
        refuse(401, std::string("the request needs its signature in ") + kSignatureHeader);
        return;
    }
    const long long now = static_cast<long long>(std::time(nullptr));
    // The window reaches both ways, to allow for clocks that run ahead: with 300 s, a stamp from
    // 300 s ago to 300 s ahead passes.
    if (std::llabs(now - submission.timestamp) > _config.signatureWindowSeconds) {
        refuse(401, "the request's timestamp is not within " +
                        std::to_string(_config.signatureWindowSeconds) +
                        " s of the server's clock");
        return;
    }
    std::optional<std::string> key = submission.publicKey;
    // The id is derived from the key, so a key sent along can be matched to its player without
    // asking the database.
    if (key && InstallationKey::PlayerIdFor(*key) != submission.player) {
        refuse(401, "the player id is not the one of this public key");
        return;
    }
    if (!key) {
        key = _board.PublicKeyOf(submission.player);
        if (!key) {
            refuse(401, "unknown player: the first submission carries the public key");
            return;
        }
    }
    // Verifies the body exactly as received. Printing the parsed JSON again could change spacing
    // or member order and break a good signature. Player, nonce and timestamp are in the body and
    // so are signed too.
    if (!InstallationKey::Verify(request.body, *signature, *key)) {
        refuse(401, "the signature does not sign this body under the player's key");
        return;
    }
    // Comes after the signature check, so a stranger's id or key does not get stored. For a player
    // already registered the insert does nothing and only the comparison counts.
    if (!_board.RegisterPlayer(submission.player, *key)) {
        refuse(401, "the player id is registered with another key");
        return;
    }
    // Nonces are kept for twice the window because a stamp may lie ahead: with 300 s, a request
    // stamped 300 s in the future stays acceptable for 600 s after it arrives. The nonce is spent
    // even if a later step fails, so a client told to try again must sign a new body with a fresh
    // one.
    if (!_board.UseNonce(submission.player, submission.nonce, 2 * _config.signatureWindowSeconds)) {
        refuse(409, "this signed request was already received");
        return;
    }

    Replay replay;
    if (std::string why = Replay::Decode(submission.replay, replay); !why.empty()) {
        refuse(422, "the replay is refused: " + why);
        return;
    }
    // The uses of replay.claim further down rely on this check, since the claim is optional.
    if (!replay.claim || (replay.claim->outcome != RunOutcome::Finished &&
                          replay.claim->outcome != RunOutcome::GameOver)) {
        refuse(422, "only a run played to its end or to its loss counts");
        return;
    }
    // An empty optional means the queue has no room; the request is turned away at once instead of
    // holding an HTTP thread.
    std::optional<std::future<Verdict>> queued = _verifier.Submit(submission.replay);
    if (!queued) {
        Refuse(response, 503, "the verification queue is full; try again later");
        RetryAfter(response, 5);
        return;
    }
    // Waits 30 s longer than the verifier's own timeout, which leaves some time for queueing and
    // lets a slow run normally end with the verifier's verdict. This HTTP thread is blocked
    // meanwhile.
    const auto waitFor = std::chrono::seconds(_config.verifyTimeoutSeconds + 30);
    if (queued->wait_for(waitFor) != std::future_status::ready) {
        Refuse(response, 503, "the verification took too long; try again later");
        RetryAfter(response, 30);
        return;
    }
    const Verdict verdict = queued->get();
    // Tested before the error text, which is set in this case too: trouble with a worker is the
    // server's and earns a 503, while a bad replay is the player's and earns a 422.
    if (verdict.workerFailed) {
        Log::Error("Submission from " + from + " not verified: " + verdict.error);
        Refuse(response, 503, "the run could not be verified now; try again later");
        RetryAfter(response, 30);
        return;
    }
    if (!verdict.error.empty()) {
        refuse(422, "the replay is refused: " + verdict.error);
        return;
    }
    if (!verdict.matchesClaim) {
        refuse(422, "the replay plays to another result than it claims: played " + verdict.result +
                        ", claimed " + ClaimText(*replay.claim));
        return;
    }

    // Filled by position, so the order must follow VerifiedRun's fields; swapping two neighbouring
    // strings would still compile. The claimed score and frames can be used because the verdict
    // has just confirmed them.
    VerifiedRun run{submission.player,
                    replay.levelName,
                    replay.levelHash,
                    replay.gameVersion,
                    RunOutcomeName(replay.claim->outcome),
                    replay.claim->score,
                    replay.claim->frames,
                    replay.playedAt,
                    submission.replay};
    const bool fresh = _board.Record(run);
    // Looked up after recording, so the rank takes this run into account. The best may be an
    // older, higher score: a run of 700 after one of 900 answers with score 700 and best 900.
    std::optional<BoardEntry> best = _board.RankOf(run.level, run.player);
    Log::Info("Run accepted: player " + run.player + ", \"" + run.level + "\", score " +
              std::to_string(run.score) + (fresh ? "" : " (sent before)"));
    // A run sent before still counts as accepted, but answers 200 where a new one answers 201.
    Answer(response, fresh ? 201 : 200,
           {{"accepted", true},
            {"level", run.level},
            {"score", run.score},
            {"best", best ? best->score : run.score},
            {"rank", best ? best->rank : 0},
            {"players", _board.PlayersOn(run.level)}});
}

void LeaderboardServer::Top(const httplib::Request& request, httplib::Response& response) {
    const std::string level = request.matches[1];
    if (!IsLevelName(level)) {
        Refuse(response, 400, "not a song's name");
        return;
    }
    int count = kTopMax;
    if (request.has_param("limit")) {
        const std::string limit = request.get_param_value("limit");
        // The length and digit tests come first so that std::stoi can neither throw nor overflow:
        // "abc" and "1000" stop there, "0" fails the lower bound, and "007" is read as 7.
        if (limit.empty() || limit.size() > 3 ||
            !std::all_of(limit.begin(), limit.end(), ::isdigit) || std::stoi(limit) < 1 ||
            std::stoi(limit) > kTopMax) {
            Refuse(response, 400, "\"limit\" must be from 1 to 100");
            return;
        }
        count = std::stoi(limit);
    }
    Answer(response, 200,
           {{"level", level},
            {"players", _board.PlayersOn(level)},
            {"entries", EntriesJson(_board.Top(level, count))}});
}

void LeaderboardServer::Player(const httplib::Request& request, httplib::Response& response) {
    const std::string level = request.matches[1];
    const std::string player = request.matches[2];
    if (!IsLevelName(level)) {
        Refuse(response, 400, "not a song's name");
        return;
    }
    int around = kAroundDefault;
    if (request.has_param("around")) {
        const std::string value = request.get_param_value("around");
        // No lower bound is needed, since a minus sign already fails the digit test. 0 is allowed
        // and gives the player's own line alone.
        if (value.empty() || value.size() > 2 ||
            !std::all_of(value.begin(), value.end(), ::isdigit) || std::stoi(value) > kAroundMax) {
            Refuse(response, 400, "\"around\" must be from 0 to 25");
            return;
        }
        around = std::stoi(value);
    }
    std::optional<BoardEntry> entry = _board.RankOf(level, player);
    if (!entry) {
        // Has a body of its own, so the error handler leaves it as it is and the client still
        // learns how many players the song has.
        Answer(response, 404,
               {{"error", "the player has no score on this song"},
                {"players", _board.PlayersOn(level)}});
        return;
    }
    // The neighbours include the player's own line, as the window is taken around its rank.
    Answer(response, 200,
           {{"level", level},
            {"players", _board.PlayersOn(level)},
            {"player", EntryJson(*entry)},
            {"neighbours", EntriesJson(_board.Around(level, entry->rank, around))}});
}

void LeaderboardServer::Best(const httplib::Request&, httplib::Response& response) {
    Json songs = Json::array();
    for (const auto& [level, entry] : _board.BestOfEverySong()) {
        // The rank is left out because each entry here is the first of its song.
        songs.push_back({{"level", level}, {"player", entry.player}, {"score", entry.score}});
    }
    Answer(response, 200, {{"songs", songs}});
}

}  // namespace orbitune::server
