#pragma once

#include "platform/Component.h"

namespace orbitune {

class AudioSource;

// The game's sound effects by slot: child n of this object carries the audio source of
// slot n.
class AudioManager : public Component {
  public:
    static inline AudioManager* instance = nullptr;

    // Slots the game uses.
    static constexpr int GameOverSlot = 0;
    static constexpr int ButtonClickSlot = 1;
    static constexpr int ResumeSlot = 4;
    static constexpr int CountdownTickSlot = 6;
    static constexpr int FinishFanfareSlot = 8;

    void Awake() override;
    void OnDestroy() override;

    void Sound(int index);
    void Stop(int index);
    void Pause(int index);
    void UnPause(int index);
    void Mute(int index);
    void UnMute(int index);

    // The audio source of slot `index`, or nullptr (logged) when there is none.
    AudioSource* SlotSource(int index) const;
};

}  // namespace orbitune
