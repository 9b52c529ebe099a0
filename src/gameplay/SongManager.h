#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orbitune {

class AudioClip;
class AudioSource;
class Lane;

// Owns the song's audio source and offers the one clock every rhythm rule uses: the
// song's playback position (0 while stopped or without a clip). Frame time only ever
// drives visual motion. Each frame it also fills the level bar and its three stars from
// the played fraction and ends the song at 0.999 of the clip.
class SongManager : public Component {
  public:
    static inline SongManager* Instance = nullptr;

    static constexpr float MaxSongTime = 60.0f;  // not read
    // Played fraction at which the song counts as finished.
    static constexpr float SongEndFraction = 0.999f;
    // Diamonds paid per step of the stored "Reward".
    static constexpr int32_t RewardDiamondsPerStep = 100;
    // A clip found stopped after a frame within this many seconds of its end has played
    // out, and its song has ended.
    static constexpr double PlayOutWindowSeconds = 1.0;

    int32_t clipIndex = 0;  // shop entry whose preview plays
    // Position in the lane's pool of the next disk to hand out.
    int32_t laneIndex = 0;
    // The song player: the start-up loader's song source.
    AudioSource* audioSource = nullptr;
    // Scene-set: all lanes; a run start resets their spawnIndex.
    std::vector<Lane*> lanes;
    double songDelayInSeconds = 0.0;  // not read
    // Song position saved by PauseSong.
    double AudioSourceTime = 0.0;
    double marginOfError = 0.0;            // not read
    int32_t inputDelayInMilliseconds = 0;  // not read
    // Flight time of a disk in seconds: the level's NoteTime.
    float noteTime = 0.0f;
    // Scene-set local z of a flight's spawn point and of the tap line.
    float noteSpawnY = 0.0f;
    float noteTapY = 0.0f;

    // As far beyond the tap line as the spawn point lies before it: where flights end
    // and disks are judged.
    float NoteDespawnY() const { return noteTapY - (noteSpawnY - noteTapY); }

    // The player's audio offset: the sound is heard this much after the source plays it,
    // so while the song plays the rhythm clock runs this much behind its position.
    double audioOffsetSeconds = 0.0;

    // The song clock in seconds, that the release, flight and judgement of disks read: the
    // song's position less the audio offset while the song plays (or a pause holds it).
    static float GetAudioSourceTime();
    // The song's position itself (the level bar, its stars, the song's end and a pause
    // read it, whatever the offset).
    static float GetSongPosition();

    void StartSong();
    // Saves the position and stops (not pauses), so the clock reads 0 until a resume.
    void PauseSong();
    // Back to the saved position; clears the game's recovering flag.
    void ResumeSong();
    // While a player's pause lasts, the clock reads the saved position instead of the
    // stopped source's 0, so the rings, the level bar and its stars stay where they were.
    void HoldClock(bool held) { _clockHeld = held; }
    bool isClockHeld() const { return _clockHeld; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    float PlayedFraction() const;
    bool ClipPlayedOut() const;
    void EndSong();
    bool LevelHasPlayableDisk() const;
    void UpdateStars(float played);

    void RememberPlayedClip();

    // The song was started or resumed and not paused since, with this clip.
    bool _songStarted = false;
    bool _clockHeld = false;
    std::weak_ptr<AudioClip> _playedClip;
    // The clock of the previous frame.
    float _lastClock = 0.0f;
};

}  // namespace orbitune
