#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <string>

namespace orbitune {

class AudioSource;

// The designer's trace of released disks and the debug keys that freeze or slow the game.
// The trace runs in every game; the keys act only while pauseDebug is set, and then the
// pause panel leaves Escape to them.
class DiskDebugTextController : public Component {
  public:
    static inline DiskDebugTextController* Instance = nullptr;

    bool debugMode = false;  // not read
    bool pauseDebug = false;
    // Each released disk's index followed by ",".
    std::string finalString;
    // Scene-set: the song's audio source, which Escape pauses and unpauses.
    AudioSource* songSource = nullptr;

    int32_t GetAndIncreaseCurrentIndex() { return _currentIndex++; }
    void ResetCurrentIndex() { _currentIndex = 0; }
    void AddToTrace(int32_t diskIndex);

    // What the debug keys do (Escape, S, D); the editor's buttons call them too.
    void ToggleFreeze();
    void SlowMotion();
    void FullSpeed();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    int32_t _currentIndex = 0;
};

}  // namespace orbitune
