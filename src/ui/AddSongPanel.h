#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

#include <string>

namespace orbitune {

class Button;
class GameObject;
class Text;

// The "Add your own song" pop-up: tells the player how to bring in a song (an MP3 dropped
// on the window), shows while its level is being made and what came of it, and offers to
// play the new song. A file dropped on the window outside a run opens it; one dropped during
// a run is left alone.
class AddSongPanel : public Component {
  public:
    // Scene-set.
    GameObject* animationPanel = nullptr;  // the pop-up's content, shown while it is up
    Text* messageText = nullptr;
    Button* playButton = nullptr;

    // Texts wider than this many characters break between words.
    static constexpr size_t LineCharacters = 30;
    static constexpr const char* Invitation =
        "Drop an MP3 file on this window. Its level is made on the beats of the music and "
        "kept with your songs.";

    // What a drop does (the window's file drop and the command line's song both come here).
    void TakeFile(const std::string& path);

    // Word-wrapped to lines of at most `width` characters (a longer word keeps its line).
    static std::string Wrapped(const std::string& text, size_t width);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    bool Shown() const;
    void ShowMessage(const std::string& message);
    void OnPlay();

    int _songPosition = -1;
    bool _wasShown = false;
    ListenerId _dropListener = 0;
    ListenerId _startedListener = 0;
    ListenerId _finishedListener = 0;
};

}  // namespace orbitune
