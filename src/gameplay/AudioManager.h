#pragma once

#include "platform/Component.h"

#include <string>
#include <vector>

namespace orbitune {

class AudioSource;

// The game's sound effects by slot: child n of this object carries the audio source of
// slot n. A slot given an MP3 file decodes it when the slot is first used, so a start does
// not wait for sounds it may never play; until then, and when the file does not decode,
// the slot's source keeps the clip it has.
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

    // Slot `index` plays this MP3 file from its first use on.
    void SetSlotFile(int index, std::string path);

    // The audio source of slot `index` (its file decoded), or nullptr (logged) when there
    // is none.
    AudioSource* SlotSource(int index);

  private:
    // The slot's source as it is (stopping or muting a sound never played needs no file).
    AudioSource* FindSource(int index) const;
    void DecodeSlotFile(int index, AudioSource& source);

    // Per slot, the file not yet decoded (empty: nothing pending).
    std::vector<std::string> _pendingFiles;
};

}  // namespace orbitune
