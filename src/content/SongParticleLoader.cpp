#include "content/SongParticleLoader.h"

#include "content/ContentFeed.h"
#include "content/SongsDataUpdater.h"
#include "data/SettingKeys.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"
#include "platform/io/HttpClient.h"

#include <fmt/format.h>

#include <cmath>

namespace orbitune {

void SongParticleLoader::Awake() {
    ClaimSingleInstance(Instance, this);
}

void SongParticleLoader::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

void SongParticleLoader::Start() {
    StartCoroutine(LoadParticleTimes());
}

Routine SongParticleLoader::LoadParticleTimes() {
    std::string error;
    const std::string url = ContentFeedUrl(engine(), FeedPath, error);
    HttpClient* http = engine().Get<HttpClient>();
    if (url.empty() || !http) {
        Log::Warning("Error");
        Log::Warning(std::string(FeedPath) + ": " + (http ? error : "there is no HTTP client"));
        co_return;
    }
    // Read on the client's conversion thread: a large feed never holds up a frame.
    // An HTTP error status still delivers a body, and the body is what is read.
    const HttpContent<JsonDocument> result = co_await http->GetJson(
        url, SettingKeys::DownloadLimit(engine(), SettingKeys::HttpMaxFeedBytes),
        ConvertWhen::Answered);
    const HttpResponse& response = result.response;
    if (response.IsConnectionError()) {
        Log::Warning("Error");
        Log::Warning(std::string(FeedPath) + ": " + response.error);
        co_return;
    }
    if (!result.value) {
        Log::Error(std::string(FeedPath) + " is not JSON: " + response.error);
        co_return;
    }
    for (const std::string& warning : result.value->warnings) {
        Log::Warning(std::string(FeedPath) + ": " + warning);
    }
    _allSongParticleData = result.value->root;
    Log::Info("All Song Particle Data is " + result.value->text);
}

void SongParticleLoader::SetParticleSongData() {
    const NewLevelData* current = SongsDataUpdater::Instance->GetCurrentSongData();
    const std::string name = current ? current->Name : std::string();
    const JsonNode node = _allSongParticleData ? (*_allSongParticleData)[name] : JsonNode();
    Log::Info(fmt::format("Current Song Data {}  {}", name, node.ToString()));
    currentStartTime = node["OnTime"].AsFloat();
    currentEndTime = node["OffTime"].AsFloat();
    // Without the feed (failed, or still on its way) the level has no window to watch;
    // a window at 0 would otherwise open at the first frame of every song.
    _isParticleOn = !_allSongParticleData.has_value();
}

void SongParticleLoader::Update() {
    const double t = audioSource ? audioSource->time() : 0.0;
    songAudioSourceTime = static_cast<float>(t);
    // Zero stands for no audio source or a song that has not begun to play, and neither may open
    // the window.
    if (t == 0.0) {
        return;
    }
    // The start is matched within WindowTolerance because frames rarely land on the exact time.
    if (_isParticleOn || std::abs(t - currentStartTime) >= WindowTolerance) {
        return;
    }
    // Set before scheduling, so later frames that are still within the tolerance do not schedule a
    // second stop.
    _isParticleOn = true;
    // A window from 12 to 20 gives a delay of 8, counted from this frame and not from the exact
    // start time.
    const float length = currentEndTime - currentStartTime;
    Log::Info(fmt::format("Difference is {}", length));
    Invoke("StopSongParticle", length, [this] { StopSongParticle(); });
}

}  // namespace orbitune
