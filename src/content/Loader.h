#pragma once

#include "platform/AudioClip.h"
#include "platform/Component.h"
#include "platform/io/HttpClient.h"
#include "platform/media/AudioDecoder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orbitune {

class AudioDecoder;
class AudioSource;
class Image;
class NewLevelData;
class RawImage;

// Where the song download of the music loading stands, for the splash screen.
struct SongLoadProgress {
    // A download is running (false while a packed clip decodes and when idle).
    bool downloading = false;
    std::int64_t bytesReceived = 0;
    // -1 while the size is unknown.
    std::int64_t bytesTotal = -1;
    std::string songName;
    // The last load of the song failed (and no newer load has started): the splash says so
    // and offers to try again.
    bool failed = false;
};

// Brings the game from launch to a playable song and loads every song after that. It
// watches the network reachability each frame: while the device is offline the
// check-connection pop-up holds the game; each time it comes online the current song
// (stored "Music") is loaded from the splash screen: its audio from the game itself or by
// download, then its level, whose set-up ends on the play screen. It owns the song player
// and the song shop's preview player, and offers the shop two download routines.
//
// A failed song load is logged ("Error in Song loading " and why) and the game stays on
// the splash screen, which says the song could not be loaded and offers to try again
// (RetryLoadMusic, the same load sequence); a new load also starts with the next
// LoadMusic or the next return of reachability. Nothing is retried by itself.
class Loader : public Component {
  public:
    static inline Loader* instance = nullptr;

    Loader();
    ~Loader() override;

    // Scene-set.
    Image* Intro_Image = nullptr;
    AudioSource* audioSource = nullptr;
    AudioSource* audioSource_clip = nullptr;
    // The folder of the player's own songs (a file: address), whose records name their
    // songs there rather than under the content base; empty without one.
    std::string playerSongsBase;
    // A load sequence has been started since the device was last seen offline.
    bool isloaded = false;

    // Starts loading the current song, as a routine of the loader itself so that it
    // outlives the caller's screen.
    void LoadMusic();
    // The splash screen's retry after a failed load: the load sequence again.
    void RetryLoadMusic();
    bool songLoadFailed() const { return _songLoadFailed; }
    // Routines the caller starts on its own component: the preview of catalogue record
    // `index` into the preview player (played), and a picture into `target`.
    Routine LoadClip(int index);
    Routine GetImage(std::string url, RawImage* target);
    // Stops a preview download still in progress (leaving the song shop); a preview
    // already playing plays on.
    void StopClipDownload();

    // Name of the current song (the record at stored "Music"); empty without a catalogue.
    static std::string CurrentSongName();

    SongLoadProgress songLoadProgress() const;
    // A music loading routine is obtaining a song's audio (a download or a decode).
    bool isLoadingSong() const { return _songsLoading > 0; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    Routine LoadSequence();
    Routine MusicLoading(std::uint64_t load);
    Routine DownloadSong(std::string url, std::shared_ptr<AudioClip>& clip, std::string& error);
    Routine DecodePackedClip(const NewLevelData& record, std::shared_ptr<AudioClip>& clip,
                             std::string& error);
    bool IsPackedSongInPlayer(const std::string& name) const;
    // The clip of `url` that the song or the preview player holds already, if any: a
    // player's song is its own preview, and its bytes (tens of megabytes for an hour) are
    // then kept once.
    std::shared_ptr<AudioClip> HeldClip(const std::string& url) const;
    bool IsSuperseded(std::uint64_t load) const { return load != _latestLoad; }
    void StoreFirstLaunchValues();
    bool IsReachable();
    std::string ResolveLink(const std::string& link, std::string& error) const;
    HttpClient* Http();
    // None: the loader keeps every clip compressed.
    static DecodeLimits DecodeCap();

    std::uint64_t _latestLoad = 0;
    int _songsLoading = 0;
    // The packed song whose decoded clip the song player holds, if any.
    std::string _packedSongInPlayer;
    std::weak_ptr<AudioClip> _packedClip;
    HttpRequest<HttpContent<AudioClip>> _songRequest;
    std::string _songRequestName;
    HttpRequest<HttpContent<AudioClip>> _clipRequest;
    // Where the clips the song and the preview players were given came from.
    std::string _songUrl;
    std::weak_ptr<AudioClip> _songClip;
    std::string _previewUrl;
    std::weak_ptr<AudioClip> _previewClip;
    std::unique_ptr<AudioDecoder> _ownDecoder;
    bool _reportedNoReachability = false;
    bool _songLoadFailed = false;
};

}  // namespace orbitune
