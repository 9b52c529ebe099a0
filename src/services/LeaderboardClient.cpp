/*
 * Submits the player's recorded runs to a leaderboard service and keeps the boards and best scores
 * it answers with. A recorded run is appended to a queue stored in the player preferences, and
 * Update starts one routine at a time to send the oldest run, fetch a wanted board or fetch the
 * best scores. The routines share the _busy flag, which each must clear on every way out, or no
 * further request starts. An accepted run asks for its song's board and the best scores, which
 * later updates then fetch.
 */
#include "services/LeaderboardClient.h"

#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "gameplay/PlayerSetup.h"
#include "gameplay/ReplayShelf.h"
#include "gameplay/RunRecorder.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/io/HttpClient.h"
#include "platform/io/InstallationKey.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/Reachability.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <ctime>
#include <utility>

namespace orbitune {

namespace {

using Json = nlohmann::json;

// What a board's answers may hold at most.
constexpr std::int64_t kMaxAnswerBytes = 256 * 1024;

// A song's name as one segment of a path.
std::string PathSegment(std::string_view text) {
    // Bytes outside the listed set become a percent sign and two hex digits, so a slash or
    // question mark in a name cannot change the path: "A/B 1" becomes "A%2FB%201". The unsigned
    // char keeps bytes above 127 valid for isalnum and printed as two digits.
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

std::optional<LeaderboardLine> LineOf(const Json& entry) {
    // The object test comes first because value() throws on anything else. A missing member reads
    // as null, which fails its type test, so the typed reads below cannot meet a wrong type.
    if (!entry.is_object() || !entry.value("rank", Json()).is_number_integer() ||
        !entry.value("player", Json()).is_string() ||
        !entry.value("score", Json()).is_number_integer()) {
        return std::nullopt;
    }
    return LeaderboardLine{entry["rank"].get<long long>(), entry["player"].get<std::string>(),
                           entry["score"].get<int>()};
}

// The service's own reason for a refusal, when its answer carries one.
std::string Reason(const HttpResponse& response) {
    // With exceptions off, text that is not JSON gives a discarded value; that is no object, so
    // the client's own error text is used.
    const Json body = Json::parse(response.Text(), nullptr, false);
    if (body.is_object() && body.value("error", Json()).is_string()) {
        return body["error"].get<std::string>();
    }
    return response.error;
}

}  // namespace

LeaderboardClient::LeaderboardClient() = default;
LeaderboardClient::~LeaderboardClient() = default;

void LeaderboardClient::Awake() {
    ClaimSingleInstance(Instance, this);
}

void LeaderboardClient::Start() {
    if (const Settings* settings = engine().Get<Settings>()) {
        _serverUrl = settings->GetString(SettingKeys::LeaderboardsServerUrl);
    }
    // Leaving here means no listener is added, so no run is queued, and enabled() stays false.
    if (_serverUrl.empty()) {
        Log::Info("Leaderboards are off: no leaderboard service is set (leaderboards.serverUrl)");
        return;
    }
    // Paths are appended directly, as in "v1/runs", so the address must end in exactly this
    // separator.
    if (_serverUrl.back() != '/') {
        _serverUrl += '/';
    }
    // The recorder must have claimed its instance before this Start; otherwise no runs are heard
    // of.
    if (RunRecorder::Instance) {
        _recorded = RunRecorder::Instance->onRecorded.AddListener(
            [this](const Replay& replay) { OnRecorded(replay); });
    }
}

void LeaderboardClient::OnDestroy() {
    // The listener captures this component, so it must not stay registered after the component is
    // gone.
    if (_recorded && RunRecorder::Instance) {
        RunRecorder::Instance->onRecorded.RemoveListener(_recorded);
    }
    ReleaseSingleInstance(Instance, this);
}

// Read afresh on each update and each recorded run, so a change of the player's setting takes
// effect without a restart. A request already under way is not stopped by it.
bool LeaderboardClient::enabled() const {
    const PlayerSetup* setup = PlayerSetup::Instance;
    return !_serverUrl.empty() && setup && setup->settings().On(SettingKeys::PlayerLeaderboards);
}

// Null until a board of this level has been fetched. A later fetch of the same level replaces the
// contents behind the pointer.
const SongBoard* LeaderboardClient::Board(std::string_view level) const {
    auto found = _boards.find(level);
    return found == _boards.end() ? nullptr : &found->second;
}

std::optional<int> LeaderboardClient::WorldBest(std::string_view level) const {
    auto found = _worldBest.find(level);
    return found == _worldBest.end() ? std::nullopt : std::optional<int>(found->second);
}

// Empty until LoadKey has succeeded, which Update first tries once leaderboards are enabled and
// the device is online.
std::string LeaderboardClient::playerId() const {
    return _key ? _key->PlayerId() : std::string();
}

size_t LeaderboardClient::queued() const {
    return Queue().size();
}

// The stored text is the queue's one home: it is parsed anew on each call, oldest run first, and a
// change counts only after StoreQueue. Entries that are not texts are left out.
std::vector<std::string> LeaderboardClient::Queue() const {
    const PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs || !prefs->HasKey(PrefKeys::LeaderboardQueue.name)) {
        return {};
    }
    const Json list =
        Json::parse(prefs->GetString(PrefKeys::LeaderboardQueue.name), nullptr, false);
    std::vector<std::string> queue;
    if (!list.is_array()) {
        Log::Warning(
            "Leaderboards: the stored queue of runs to submit is not a list; it is "
            "started again");
        return queue;
    }
    for (const Json& entry : list) {
        if (entry.is_string()) {
            queue.push_back(entry.get<std::string>());
        }
    }
    return queue;
}

void LeaderboardClient::StoreQueue(const std::vector<std::string>& queue) {
    if (PlayerPrefs* prefs = engine().Get<PlayerPrefs>()) {
        prefs->SetString(PrefKeys::LeaderboardQueue.name, Json(queue).dump());
    }
}

void LeaderboardClient::OnRecorded(const Replay& replay) {
    // Only a run that was finished or lost counts, and not one recorded while the replay shelf
    // reports itself paused.
    const bool played = replay.claim && (replay.claim->outcome == RunOutcome::Finished ||
                                         replay.claim->outcome == RunOutcome::GameOver);
    const bool watched = ReplayShelf::Instance && ReplayShelf::Instance->paused();
    if (!played || watched || replay.frames.empty()) {
        return;
    }
    // A run made before the player agrees is not queued, so it is not sent after a later agreement
    // either. The notice is logged once.
    if (!enabled()) {
        if (!_reportedNotAgreed) {
            _reportedNotAgreed = true;
            Log::Info(
                "Leaderboards: runs are not submitted until the player agrees "
                "(player.leaderboards)");
        }
        return;
    }
    std::vector<std::string> queue = Queue();
    queue.push_back(replay.EncodeText());
    // One run is added per call, so removing one brings a full queue back to its limit. The logged
    // number includes the new run.
    if (queue.size() > QueueLimit) {
        Log::Warning(
            fmt::format("Leaderboards: {} runs wait to be submitted; the oldest is "
                        "dropped",
                        queue.size()));
        queue.erase(queue.begin());
    }
    StoreQueue(queue);
    // A default time point is the clock's epoch, so the wait test in Update passes at once.
    _nextAttempt = {};  // a new run goes now, whatever the last failure
    _retry = FirstRetry;
}

bool LeaderboardClient::Online() const {
    const Reachability* reachability = engine().Get<Reachability>();
    // Without a reachability service the device is taken to be online, and a failing request shows
    // the truth.
    return !reachability || reachability->IsReachable();
}

bool LeaderboardClient::LoadKey() {
    // Both outcomes are remembered: a failure is final for this component, so Update does not try
    // the file and log again on every frame.
    if (_key || _keyFailed) {
        return _key != nullptr;
    }
    const InstallationKeyFile* file = engine().Get<InstallationKeyFile>();
    if (!file) {
        _keyFailed = true;
        Log::Warning("Leaderboards: no place for the installation key; runs are not submitted");
        return false;
    }
    std::string error;
    std::string warning;
    std::optional<InstallationKey> key = InstallationKey::LoadOrCreate(file->path, error, warning);
    // A warning can come with a usable key, so it is logged apart from the error.
    if (!warning.empty()) {
        Log::Warning(warning);
    }
    if (!key) {
        _keyFailed = true;
        Log::Error("Leaderboards: " + error + "; runs are not submitted");
        return false;
    }
    _key = std::make_unique<InstallationKey>(std::move(*key));
    return true;
}

void LeaderboardClient::Update() {
    if (!enabled() || _busy || !Online() || std::chrono::steady_clock::now() < _nextAttempt) {
        return;
    }
    if (!LoadKey()) {
        return;
    }
    // Order of precedence: queued runs first, then a wanted board, then the best scores. Several
    // waiting runs are therefore all dealt with before any board is fetched.
    if (!Queue().empty()) {
        // Set before the routine starts, because a routine that ends early clears the flag;
        // setting it afterwards could undo that and block all later requests.
        _busy = true;
        StartCoroutine(SubmitFirst());
    } else if (!_boardWanted.empty()) {
        _busy = true;
        // The wish is cleared as it is taken, so a board that cannot be read is not asked for
        // again until something wants it anew.
        StartCoroutine(FetchBoard(std::exchange(_boardWanted, std::string())));
    } else if (_bestWanted) {
        _busy = true;
        StartCoroutine(FetchBest());
    }
}

// Waits double from FirstRetry up to LongestRetry: a first wait of 10 s would be followed by 20 s
// and 40 s. The message is logged before the doubling, so it names the wait now beginning. The
// steady clock keeps the wait independent of changes to the system time.
void LeaderboardClient::Failed(const std::string& why) {
    Log::Warning(fmt::format("Leaderboards: {}; trying again in {} s", why, _retry.count()));
    _nextAttempt = std::chrono::steady_clock::now() + _retry;
    _retry = std::min(LongestRetry, _retry * 2);
}

Routine LeaderboardClient::SubmitFirst() {
    HttpClient* http = engine().Get<HttpClient>();
    std::vector<std::string> queue = Queue();
    Replay replay;
    if (!http || queue.empty()) {
        _busy = false;
        co_return;
    }
    // An unreadable run is dropped, since it would otherwise stay at the front and hold up those
    // behind it. No wait is set, so the next run can follow at once.
    if (std::string error = Replay::DecodeText(queue.front(), replay); !error.empty()) {
        Log::Warning("Leaderboards: a queued run cannot be read (" + error + "); it is dropped");
        queue.erase(queue.begin());
        StoreQueue(queue);
        _busy = false;
        co_return;
    }
    // Serialised once and kept, because the signature below covers exactly these bytes. The nonce
    // and timestamp are made anew for each attempt, also when the same run is sent again.
    const std::string body = Json{{"player", _key->PlayerId()},
                                  {"publicKey", InstallationKey::ToBase64(_key->PublicKey())},
                                  {"nonce", InstallationKey::RandomHex(16)},
                                  {"timestamp", static_cast<long long>(std::time(nullptr))},
                                  {"replay", InstallationKey::ToBase64(replay.Encode())}}
                                 .dump();
    const std::vector<std::string> headers = {
        "Content-Type: application/json",
        "X-Orbitune-Signature: " + InstallationKey::ToBase64(_key->Sign(body))};
    const HttpResponse response =
        co_await http->Post(_serverUrl + "v1/runs", body, headers, kMaxAnswerBytes);
    const std::string song = "\"" + replay.levelName + "\"";
    // These failures may pass, so the run stays queued: a 503 is tried again later, while a 400
    // falls through and removes the run.
    const bool retryable = response.IsConnectionError() || response.status == 408 ||
                           response.status == 429 || response.status >= 500;
    // A cancelled request says nothing about the run or the service, so the queue and the retry
    // wait stay as they are.
    if (response.IsCancelled()) {
        _busy = false;
        co_return;
    }
    if (retryable) {
        Failed("the run of " + song + " cannot be submitted now (" + Reason(response) + ")");
        _busy = false;
        co_return;
    }
    // Answered: accepted or refused for good, the run leaves the queue either way.
    queue = Queue();
    // The queue is read again because runs may have been recorded during the request; writing back
    // the earlier copy would lose them.
    if (!queue.empty()) {
        queue.erase(queue.begin());
        StoreQueue(queue);
    }
    _retry = FirstRetry;
    if (!response.Succeeded()) {
        Log::Warning(fmt::format("Leaderboards: the service refused the run of {} ({}): {}", song,
                                 response.status, Reason(response)));
        _busy = false;
        co_return;
    }
    const Json answer = Json::parse(response.Text(), nullptr, false);
    ++_accepted;
    Log::Info(fmt::format("Leaderboards: the run of {} is accepted, score {}, rank {} of {}", song,
                          answer.value("score", 0), answer.value("rank", 0LL),
                          answer.value("players", 0LL)));
    // Each accepted run overwrites the wanted board, so after three queued runs on different songs
    // only the last one's board is fetched.
    _bestWanted = true;
    _boardWanted = replay.levelName;
    _busy = false;
}

Routine LeaderboardClient::FetchBoard(std::string level) {
    HttpClient* http = engine().Get<HttpClient>();
    if (!http || !_key) {
        _busy = false;
        co_return;
    }
    const std::string base = _serverUrl + "v1/songs/" + PathSegment(level);
    const HttpResponse top =
        co_await http->Get(base + "/top?limit=" + std::to_string(TopCount), kMaxAnswerBytes);
    const Json board = Json::parse(top.Text(), nullptr, false);
    // Without a readable list the routine gives up before the second request, and a board fetched
    // earlier stays in place.
    if (!top.Succeeded() || !board.is_object() || !board.value("entries", Json()).is_array()) {
        Log::Warning("Leaderboards: the board of \"" + level +
                     "\" cannot be read: " + (top.Succeeded() ? "not a board" : top.error));
        _busy = false;
        co_return;
    }
    SongBoard song;
    song.players = board.value("players", 0LL);
    for (const Json& entry : board["entries"]) {
        if (std::optional<LeaderboardLine> line = LineOf(entry)) {
            song.top.push_back(*line);
        }
    }
    const HttpResponse mine =
        co_await http->Get(base + "/players/" + _key->PlayerId() + "?around=0", kMaxAnswerBytes);
    const Json own = Json::parse(mine.Text(), nullptr, false);
    if (mine.Succeeded() && own.is_object() && own.contains("player")) {
        song.mine = LineOf(own["player"]);
    } else if (mine.status != 404) {
        Log::Warning("Leaderboards: the player's rank on \"" + level +
                     "\" cannot be read: " + mine.error);
    }
    // The first line is taken as the best score, which relies on the service listing the highest
    // first.
    if (!song.top.empty()) {
        _worldBest[level] = song.top.front().score;
    }
    // Stored only after both requests, so Board() never hands out a half-filled one.
    _boards[level] = std::move(song);
    _busy = false;
}

Routine LeaderboardClient::FetchBest() {
    HttpClient* http = engine().Get<HttpClient>();
    if (!http) {
        _busy = false;
        co_return;
    }
    const HttpResponse response = co_await http->Get(_serverUrl + "v1/best", kMaxAnswerBytes);
    const Json best = Json::parse(response.Text(), nullptr, false);
    if (!response.Succeeded() || !best.is_object() || !best.value("songs", Json()).is_array()) {
        // _bestWanted is still set here, so Update asks again once the wait is over.
        Failed("the best scores worldwide cannot be read (" +
               (response.Succeeded() ? std::string("not a list") : response.error) + ")");
        _busy = false;
        co_return;
    }
    _bestWanted = false;
    // Scores are merged into what is known: a level absent from the answer keeps its earlier best,
    // and malformed entries are skipped.
    for (const Json& song : best["songs"]) {
        if (song.is_object() && song.value("level", Json()).is_string() &&
            song.value("score", Json()).is_number_integer()) {
            _worldBest[song["level"].get<std::string>()] = song["score"].get<int>();
        }
    }
    _busy = false;
}

}  // namespace orbitune
