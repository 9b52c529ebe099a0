/*
 * Polls the loader and the primary lane once per frame and turns what they report into bar, label
 * and group visibility. Update copies the numbers into the public fields, decides which of
 * download and preparation is on show, and hands a share and a label to Show. A download takes
 * precedence; with neither running the group is hidden and the bar keeps its last values. Scene
 * references may be null.
 */
#include "ui/SplashProgress.h"

#include "content/Loader.h"
#include "gameplay/Lane.h"
#include "gameplay/Plateform.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

#include <algorithm>

namespace orbitune {
namespace {

// SetActive is called only on a change, since Update asks for the same state frame after frame.
void SetShown(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) {
        object->SetActive(shown);
    }
}

// Decimal megabytes: 1,234,567 bytes give "1.2 MB", and a negative count is shown as "0.0 MB".
std::string Megabytes(std::int64_t bytes) {
    return fmt::format("{:.1f} MB", static_cast<double>(std::max<std::int64_t>(0, bytes)) / 1e6);
}

}  // namespace

std::string SplashProgress::ProgressLabel(std::int64_t received, std::int64_t total) {
    if (total <= 0) {
        return Megabytes(received);
    }
    return Megabytes(received) + " / " + Megabytes(total);
}

std::string SplashProgress::PreparationLabel(size_t prepared, size_t total) {
    return fmt::format("Preparing {} / {} disks", prepared, total);
}

void SplashProgress::Update() {
    // The splash also runs in a scene of the interface alone, with nothing loading.
    const SongLoadProgress progress =
        Loader::instance ? Loader::instance->songLoadProgress() : SongLoadProgress{};
    downloading = progress.downloading;
    bytesReceived = progress.bytesReceived;
    bytesTotal = progress.bytesTotal;
    failed = progress.failed;
    const Lane* lane = Plateform::Instance ? Plateform::Instance->primaryLane : nullptr;
    preparation = lane && !downloading ? lane->preparation() : LanePreparation{};
    // The frame whose step sets up the last disk switches to the play screen: the bar is
    // put away in it, since the splash gets no further frames to do so.
    const bool preparing = preparation.running && preparation.prepared < preparation.total;
    const bool shown = downloading || preparing;
    SetShown(progressGroup, shown);
    // The failure is independent of the bar: exactly one of these two is on, whatever the group
    // above does.
    SetShown(failedGroup, failed);
    SetShown(loadingText, !failed);
    if (downloading) {
        Show(bytesTotal > 0 ? static_cast<float>(bytesReceived) / static_cast<float>(bytesTotal)
                            : 0.0f,
             ProgressLabel(bytesReceived, bytesTotal));
    } else if (preparing) {
        Show(preparation.total > 0
                 ? static_cast<float>(preparation.prepared) / static_cast<float>(preparation.total)
                 : 0.0f,
             PreparationLabel(preparation.prepared, preparation.total));
    }
}

void SplashProgress::Show(float share, const std::string& label) {
    if (progressFill) {
        // The clamp keeps the bar full when more bytes arrive than were announced, for example 110
        // of 100.
        progressFill->fillAmount = std::clamp(share, 0.0f, 1.0f);
    }
    if (progressText) {
        progressText->text = label;
    }
}

// A scene reference added to the class needs its line here, or a clone would keep driving the
// original's object.
void SplashProgress::RemapReferences(const CloneMap& map) {
    progressGroup = map.Remap(progressGroup);
    progressFill = map.Remap(progressFill);
    progressText = map.Remap(progressText);
    loadingText = map.Remap(loadingText);
    failedGroup = map.Remap(failedGroup);
}

}  // namespace orbitune
