#include "services/AnalyticsController.h"

#include "platform/SingleInstance.h"

#include <fmt/format.h>

namespace orbitune {

void AnalyticsController::Awake() {
    ClaimSingleInstance(Instance, this);
}

void AnalyticsController::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

void AnalyticsController::SendSongStartEvent() {
    events.emplace_back("SongStart");
}

void AnalyticsController::SendSongCompleteEvent() {
    events.emplace_back("SongComplete");
}

void AnalyticsController::SendSongCompletionEvent(float completionAmount) {
    // Shortest text that reads back to the same float: 0.2, 0.75, 1, 0.
    events.push_back(fmt::format("SongCompletion {}", completionAmount));
}

void AnalyticsController::SendFailedEvent() {
    events.emplace_back("Failed");
}

}  // namespace orbitune
