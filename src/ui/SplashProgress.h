#pragma once

#include "gameplay/Lane.h"
#include "platform/Component.h"

#include <cstdint>
#include <string>

namespace orbitune {

class GameObject;
class Image;
class Text;

// The splash screen's view of a running song download: a bar filled with the share
// received (while the size is unknown it stays empty and the label gives the bytes so far)
// and a label such as "1.2 MB / 3.4 MB"; then of the level preparation that follows, the
// bar filled with the share of disks set up ("Preparing 120 / 600 disks"). Both are hidden
// when neither runs. When the load failed, the failure group (its message and retry
// button) shows in place of the loading text.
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

    // Read each frame from the primary lane while no download runs.
    LanePreparation preparation;

    // "1.2 MB / 3.4 MB", or "1.2 MB" while the total is unknown.
    static std::string ProgressLabel(std::int64_t received, std::int64_t total);
    static std::string PreparationLabel(size_t prepared, size_t total);

    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void Show(float share, const std::string& label);
};

}  // namespace orbitune
