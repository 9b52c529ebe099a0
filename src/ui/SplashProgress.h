#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <string>

namespace orbitune {

class GameObject;
class Image;
class Text;

// The splash screen's view of the song load: while a download runs, a bar filled with the
// share received (while the size is unknown it stays empty and the label gives the bytes
// so far) and a label such as "1.2 MB / 3.4 MB", both hidden otherwise; when the load
// failed, the failure group (its message and retry button) in place of the loading text.
class SplashProgress : public Component {
  public:
    ORBITUNE_CLONABLE(SplashProgress)

    // Scene-set: the group holding bar and label, the bar's fill image and the label.
    GameObject* progressGroup = nullptr;
    Image* progressFill = nullptr;
    Text* progressText = nullptr;
    // Scene-set: the screen's loading text, and what shows instead when the load failed.
    GameObject* loadingText = nullptr;
    GameObject* failedGroup = nullptr;

    // Written each frame from the loader.
    bool downloading = false;
    std::int64_t bytesReceived = 0;
    std::int64_t bytesTotal = -1;
    bool failed = false;

    // "1.2 MB / 3.4 MB", or "1.2 MB" while the total is unknown.
    static std::string ProgressLabel(std::int64_t received, std::int64_t total);

    void Update() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
