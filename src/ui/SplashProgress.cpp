#include "ui/SplashProgress.h"

#include "content/Loader.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

#include <algorithm>

namespace orbitune {
namespace {

void SetShown(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) {
        object->SetActive(shown);
    }
}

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

void SplashProgress::Update() {
    const SongLoadProgress progress =
        Loader::instance ? Loader::instance->songLoadProgress() : SongLoadProgress{};
    downloading = progress.downloading;
    bytesReceived = progress.bytesReceived;
    bytesTotal = progress.bytesTotal;
    failed = progress.failed;
    SetShown(progressGroup, downloading);
    SetShown(failedGroup, failed);
    SetShown(loadingText, !failed);
    if (!downloading) {
        return;
    }
    if (progressFill) {
        progressFill->fillAmount =
            bytesTotal > 0
                ? std::min(1.0f, static_cast<float>(bytesReceived) / static_cast<float>(bytesTotal))
                : 0.0f;
    }
    if (progressText) {
        progressText->text = ProgressLabel(bytesReceived, bytesTotal);
    }
}

void SplashProgress::RemapReferences(const CloneMap& map) {
    progressGroup = map.Remap(progressGroup);
    progressFill = map.Remap(progressFill);
    progressText = map.Remap(progressText);
    loadingText = map.Remap(loadingText);
    failedGroup = map.Remap(failedGroup);
}

}  // namespace orbitune
