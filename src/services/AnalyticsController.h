#pragma once

#include "platform/Component.h"

#include <string>
#include <vector>

namespace orbitune {

// Minimal form for the gameplay scene, without an analytics SDK: the song events the
// run sends are recorded in `events`, in order, e.g. "SongStart", "SongComplete",
// "SongCompletion 0.75", "Failed". Keep the public names as they are when the full form
// replaces this one.
class AnalyticsController : public Component {
  public:
    static inline AnalyticsController* Instance = nullptr;

    void SendSongStartEvent();
    void SendSongCompleteEvent();
    // The played fraction, written as 0.2, 0.5, 0.75, 1, 0.
    void SendSongCompletionEvent(float completionAmount);
    void SendFailedEvent();

    std::vector<std::string> events;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace orbitune
