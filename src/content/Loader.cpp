/*
 * Turns network state into song loads and hands finished clips to the two audio players. Update
 * starts LoadSequence when the network comes up, which leads through LoadMusic to MusicLoading;
 * that routine obtains a clip from the record, the song player, a packed file or a download, and
 * then asks LevelSetup for the level. Each load carries a number, and one whose number is no
 * longer the latest ends before it touches the player or the level. The loader remembers which
 * address or packed song each player's clip came from, so that LoadClip and MusicLoading can reuse
 * it.
 */
#include "content/Loader.h"

#include "content/LevelSetup.h"
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "data/Screens.h"
#include "data/SettingKeys.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/io/ContentUrl.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/Reachability.h"
#include "platform/media/AudioClipDownload.h"
#include "platform/media/AudioDecoder.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace orbitune {
namespace {

// Both texts end in a space because the reason is appended directly.
const char* const SongLoadingError = "Error in Song loading ";
const char* const ClipLoadingError = "Error in loading Clip ";

// The body limit a setting gives one kind of download; 0 leaves the client's own.
// Read at its size in one go: the clip keeps this buffer, so room left from growing it
// would stay for as long as the song does.
bool ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    // Opening with ate puts the position at the end, so tellg gives the file's size; it gives -1
    // on failure, which must be caught before the cast to size_t turns it into a huge number.
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    // A read that comes up short sets the stream's fail state and so returns false, but bytes
    // already has its full size by then, so callers must not use it after a failure. An empty file
    // counts as read and gives no bytes.
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

}  // namespace

Loader::Loader() = default;
Loader::~Loader() = default;

void Loader::Awake() {
    // A loader that does not get the claim writes no preferences, and Update skips it as well.
    if (!ClaimSingleInstance(instance, this)) {
        return;
    }
    StoreFirstLaunchValues();
}

void Loader::OnDestroy() {
    ReleaseSingleInstance(instance, this);
}

void Loader::StoreFirstLaunchValues() {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs) {
        Log::Error("Loader: no preferences store; the first-launch values are not written");
        return;
    }
    // The presence of Music alone marks a store that has been set up: later launches keep the
    // player's values, and a missing Reward is not filled in by itself.
    if (!prefs->HasKey(PrefKeys::Music)) {
        WritePref(*prefs, PrefKeys::Music, 0);
        WritePref(*prefs, PrefKeys::Reward, 1);
    }
}

std::string Loader::CurrentSongName() {
    SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    const NewLevelData* current = catalogue ? catalogue->GetCurrentSongData() : nullptr;
    return current ? current->Name : std::string();
}

SongLoadProgress Loader::songLoadProgress() const {
    SongLoadProgress progress;
    // The handle stays valid after its download ends, so IsDone has to be asked too. Otherwise the
    // defaults stand: not downloading, 0 bytes received, total -1.
    if (_songRequest.IsValid() && !_songRequest.IsDone()) {
        progress.downloading = true;
        progress.bytesReceived = _songRequest.BytesReceived();
        progress.bytesTotal = _songRequest.BytesTotal();
        // DownloadSong stores the resolved address in this member, so that is the text a reader of
        // the progress gets.
        progress.songName = _songRequestName;
    }
    progress.failed = _songLoadFailed;
    return progress;
}

// --- connectivity watch ---

bool Loader::IsReachable() {
    const Reachability* reachability = engine().Get<Reachability>();
    if (reachability) {
        return reachability->IsReachable();
    }
    // Update asks every frame, so the warning is given once per loader.
    if (!_reportedNoReachability) {
        _reportedNoReachability = true;
        Log::Warning("Loader: no reachability report; the network counts as reachable");
    }
    return true;
}

// Starts a load on the change from offline to online, not on each online frame. With the frames
// online, online, offline, online, a sequence starts on the first and the fourth, because only an
// offline frame clears isloaded.
void Loader::Update() {
    if (instance != this) {
        return;  // a second loader, on its way out
    }
    ScreenSwitcher* view = engine().Get<ScreenSwitcher>();
    if (IsReachable()) {
        if (!isloaded) {
            isloaded = true;
            if (Intro_Image) {
                Intro_Image->gameObject().SetActive(true);
            }
            StartCoroutine(LoadSequence());
            if (view) {
                view->TogglePopUp(PopUp::CheckConnectionPopUp, false);
            }
        }
        return;
    }
    if (view) {
        view->TogglePopUp(PopUp::CheckConnectionPopUp, true);
    }
    isloaded = false;
}

Routine Loader::LoadSequence() {
    // The load begins a frame later, so whatever started the sequence finishes its own frame
    // first.
    co_await NextFrame();
    LoadMusic();
}

// --- the song ---

void Loader::LoadMusic() {
    // A newer load replaces one still downloading: the older one ends without touching the
    // song player or the level, so a slow download cannot land over the newer song.
    if (_songRequest.IsValid() && !_songRequest.IsDone()) {
        if (HttpClient* http = Http()) {
            http->Cancel(_songRequest);
        }
    }
    // Every load gets its own number. If load 1 is still waiting when this makes the latest 2,
    // IsSuperseded(1) becomes true and load 1 drops its result; this also covers a packed decode,
    // which is not cancelled above.
    ++_latestLoad;
    StartCoroutine(MusicLoading(_latestLoad));
}

void Loader::RetryLoadMusic() {
    Log::Info("Retrying the song load.");
    StartCoroutine(LoadSequence());
}

Routine Loader::MusicLoading(std::uint64_t load) {
    Log::Info("Loading Music.");
    _songLoadFailed = false;
    if (auto* screens = engine().Get<ScreenSwitcher>()) {
        screens->SwitchPanel(Screen::SplashScreen);
    }
    SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    const NewLevelData* record = catalogue ? catalogue->GetCurrentSongData() : nullptr;
    if (!record) {
        Log::Error(std::string(SongLoadingError) + "the song catalogue is empty");
        _songLoadFailed = true;
        co_return;
    }
    // The record may move while the routine waits; keep what it needs.
    const NewLevelData current = *record;
    std::shared_ptr<AudioClip> clip;
    std::string songUrl;
    std::string error;
    {
        // Counted for as long as this frame waits, also when the routine is stopped.
        struct Counted {
            // A count rather than a flag, because a superseded load may still be decoding when the
            // next one starts: the count goes to 2, then back to 1, and isLoadingSong stays true
            // until the last one is through. The block ends before the clip is handed over, so
            // set-up of the level is not counted.
            int& count;
            explicit Counted(int& c) : count(c) { ++count; }
            ~Counted() { --count; }
        } loading(_songsLoading);
        if (current.isClipLoadedFromLocal) {
            // Cheapest source first: a clip the record already carries, then the one in the
            // player, and only then a decode from disk.
            if (current.audioClip) {
                clip = current.audioClip;
            } else if (IsPackedSongInPlayer(current.Name)) {
                clip = audioSource->clip();  // the same song again (a game-over exit)
            } else {
                co_await DecodePackedClip(current, clip, error);
            }
        } else {
            // On failure ResolveLink returns an empty address and fills error, so the download is
            // skipped and the missing clip is reported below.
            songUrl = ResolveLink(current.Audio_Link, error);
            if (!songUrl.empty()) {
                co_await DownloadSong(songUrl, clip, error);
            }
        }
    }
    // Must come before the check for a missing clip: a load that was cut off has no clip either,
    // and would otherwise mark the newer load as failed.
    if (IsSuperseded(load)) {
        Log::Info("Loading of " + current.Name + " gave way to a newer load.");
        co_return;
    }
    // A null clip is the one sign of failure for every source; error holds the reason.
    if (!clip) {
        Log::Error(SongLoadingError + error);
        _songLoadFailed = true;
        co_return;
    }
    if (audioSource) {
        audioSource->SetClip(clip);
        // Exactly one origin is remembered. A packed song leaves _songUrl empty, and a downloaded
        // one empties this name, so that a packed song loaded later is not mistaken for the one in
        // the player.
        _packedSongInPlayer = current.isClipLoadedFromLocal ? current.Name : std::string();
        _packedClip = clip;
        _songUrl = songUrl;
        _songClip = clip;
    } else {
        Log::Error("Loader: no song player is set; the song cannot play");
    }
    // Comes after the clip is in the player, and still runs when there is no player.
    if (auto* level = engine().Get<LevelSetup>()) {
        level->LoadLevelDataByName(current.Name);
    } else {
        Log::Error("Loader: no level generator in the scene; the level of " + current.Name +
                   " is not set up");
    }
}

// Gives its result through clip or error, which live in the frame of MusicLoading; that routine
// waits for this one, so the references stay good.
Routine Loader::DownloadSong(std::string url, std::shared_ptr<AudioClip>& clip,
                             std::string& error) {
    HttpClient* http = Http();
    if (!http) {
        error = "there is no HTTP client to download " + url;
        co_return;
    }
    // Kept in a member so that songLoadProgress can read it and LoadMusic can cancel it. The
    // routine awaits its own copy below, as a newer load may replace the member meanwhile.
    _songRequest = GetAudioClip(*http, url, DecodeCap(),
                                SettingKeys::DownloadLimit(engine(), SettingKeys::HttpMaxSongBytes),
                                ClipStorage::Compressed);
    _songRequestName = url;
    const HttpRequest<HttpContent<AudioClip>> request = _songRequest;
    HttpContent<AudioClip> result = co_await request;
    if (!result.response.error.empty()) {
        error = result.response.error;
        co_return;
    }
    clip = result.value;
    if (!clip) {
        error = "the download of " + url + " gave no audio";
    }
}

Routine Loader::DecodePackedClip(const NewLevelData& record, std::shared_ptr<AudioClip>& clip,
                                 std::string& error) {
    // Checked first, because joining an empty path would name the assets folder itself.
    if (record.audioClipPath.empty()) {
        error = "the song " + record.Name + " is packed with the game but has no clip";
        co_return;
    }
    // Without settings the clip's path is taken relative to the working directory.
    const Settings* settings = engine().Get<Settings>();
    const std::filesystem::path file =
        std::filesystem::path(settings ? settings->assetsDir() : std::string()) /
        record.audioClipPath;
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(file, bytes)) {
        error = "cannot read the packed clip " + file.string();
        co_return;
    }
    AudioDecoder* decoder = engine().Get<AudioDecoder>();
    if (!decoder) {
        // Made on first need and kept in the loader, so it outlives the wait for the decode and
        // serves later songs too.
        if (!_ownDecoder) {
            _ownDecoder = std::make_unique<AudioDecoder>();
        }
        decoder = _ownDecoder.get();
    }
    DecodeResult decoded =
        co_await decoder->DecodeMp3Async(std::move(bytes), engine().dispatcher(), file.string(),
                                         DecodeCap(), ClipStorage::Compressed);
    if (!decoded.ok()) {
        error = decoded.error;
        co_return;
    }
    clip = decoded.clip;
}

// A remembered address counts only while the player still holds the very clip that was given with
// it; once another clip is set, the lookup gives null. The weak pointers let a replaced clip's
// memory go. The song player is asked first.
std::shared_ptr<AudioClip> Loader::HeldClip(const std::string& url) const {
    const auto held = [&](const AudioSource* player, const std::string& from,
                          const std::weak_ptr<AudioClip>& given) -> std::shared_ptr<AudioClip> {
        std::shared_ptr<AudioClip> clip = given.lock();
        return player && clip && player->clip() == clip && from == url ? clip : nullptr;
    };
    if (std::shared_ptr<AudioClip> song = held(audioSource, _songUrl, _songClip)) {
        return song;
    }
    return held(audioSource_clip, _previewUrl, _previewClip);
}

// The check for a clip in the player is needed: an empty player and an expired _packedClip are
// both null and would compare equal.
bool Loader::IsPackedSongInPlayer(const std::string& name) const {
    return audioSource && audioSource->clip() && audioSource->clip() == _packedClip.lock() &&
           _packedSongInPlayer == name;
}

// --- the song shop's downloads ---

Routine Loader::LoadClip(int index) {
    Log::Info("Loading Clip...");
    SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    // The sign is tested before the cast. With 3 records, positions 0 to 2 pass.
    if (!catalogue || index < 0 || static_cast<size_t>(index) >= catalogue->allLevelData.size()) {
        Log::Info(std::string(ClipLoadingError) + "there is no song at position " +
                  std::to_string(index));
        co_return;
    }
    std::string error;
    // The reference is used only before the wait; the catalogue's records may move during it, so
    // anything needed afterwards has to be copied first.
    const NewLevelData& record = catalogue->allLevelData[static_cast<size_t>(index)];
    const std::string url = ResolveLink(record.Clip_Link, error);
    HttpClient* http = Http();
    if (url.empty() || !http) {
        Log::Info(ClipLoadingError + (http ? error : std::string("there is no HTTP client")));
        co_return;
    }
    // A player's own song is its own preview: kept compressed like every song, and held to
    // the limit of a song.
    const bool wholeSong = record.Clip_Link == record.Audio_Link;
    // Only whole songs are looked up. If the record's one link resolves to the address
    // MusicLoading stored in _songUrl, and the song player still holds that clip, the preview
    // plays it without a download.
    if (std::shared_ptr<AudioClip> held = wholeSong ? HeldClip(url) : nullptr) {
        if (audioSource_clip) {
            audioSource_clip->SetClip(held);
            audioSource_clip->Play();
        }
        co_return;
    }
    // StopClipDownload cancels through this member, while the routine waits on its own copy.
    _clipRequest = GetAudioClip(
        *http, url, DecodeCap(),
        SettingKeys::DownloadLimit(
            engine(), wholeSong ? SettingKeys::HttpMaxSongBytes : SettingKeys::HttpMaxPreviewBytes),
        ClipStorage::Compressed);
    const HttpRequest<HttpContent<AudioClip>> request = _clipRequest;
    HttpContent<AudioClip> result = co_await request;
    const HttpResponse& response = result.response;
    // Asked before the error checks, so that leaving the shop is not logged as a failed download.
    if (response.IsCancelled()) {
        Log::Info("Loading Clip stopped.");
        co_return;
    }
    // A body that is not audio counts as a failure too: there is nothing to play.
    if (response.IsConnectionError() || response.IsHttpError() || !result.value) {
        Log::Info(ClipLoadingError + response.error);
        co_return;
    }
    if (!audioSource_clip) {
        Log::Error("Loader: no preview player is set; the preview cannot play");
        co_return;
    }
    audioSource_clip->SetClip(result.value);
    // Recorded once the clip is in the preview player, for HeldClip to find it again.
    _previewUrl = url;
    _previewClip = result.value;
    audioSource_clip->Play();
}

void Loader::StopClipDownload() {
    if (_clipRequest.IsValid() && !_clipRequest.IsDone()) {
        if (HttpClient* http = Http()) {
            http->Cancel(_clipRequest);
        }
    }
}

// The target is a plain pointer used after the download, so it must still exist when the picture
// arrives. On any failure its texture stays as it was.
Routine Loader::GetImage(std::string url, RawImage* target) {
    Log::Info("URL in GetImage is " + url);
    if (url.empty()) {
        co_return;
    }
    std::string error;
    const std::string resolved = ResolveLink(url, error);
    HttpClient* http = Http();
    if (resolved.empty() || !http) {
        // The address is added only to the text about the client, since + binds tighter than the
        // choice; ResolveLink's own error stands alone.
        Log::Info(http ? error : std::string("there is no HTTP client to download ") + url);
        co_return;
    }
    const HttpRequest<HttpContent<Texture>> request = http->GetTexture(
        resolved, SettingKeys::DownloadLimit(engine(), SettingKeys::HttpMaxPictureBytes));
    HttpContent<Texture> result = co_await request;
    if (result.response.HasError()) {
        Log::Info(result.response.error);
        co_return;
    }
    if (target) {
        target->texture = result.value;
    }
}

// --- helpers ---

std::string Loader::ResolveLink(const std::string& link, std::string& error) const {
    // An empty result always comes with a reason in error; callers test the result, not the text.
    if (link.empty()) {
        error = "the song has no download link";
        return {};
    }
    const Settings* settings = engine().Get<Settings>();
    std::string base = settings ? settings->GetString(SettingKeys::ContentBaseUrl) : "";
    // A song of the player's own lives in the player's folder, not under the content base.
    if (!playerSongsBase.empty() && link.starts_with(playerSongsBase)) {
        // Replaces the content base for this link alone; an empty playerSongsBase never gets here,
        // although every link starts with an empty text.
        base = playerSongsBase;
    }
    std::optional<std::string> url = ResolveContentUrl(base, link);
    if (!url) {
        error = "the link " + link + " cannot be used";
        return {};
    }
    return *url;
}

// May return null, and each caller has to test for it.
HttpClient* Loader::Http() {
    HttpClient* http = engine().Get<HttpClient>();
    if (!http) {
        Log::Error("Loader: no HTTP client is provided");
    }
    return http;
}

// Songs and previews are kept compressed: a clip of any length costs only its MP3's bytes,
// so the cap on decoded sound does not apply to them.
DecodeLimits Loader::DecodeCap() {
    // Default limits, shared by song downloads, previews and packed decodes, so a cap set here
    // would reach all three.
    return DecodeLimits{};
}

}  // namespace orbitune
