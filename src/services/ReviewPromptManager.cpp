/*
 * Asks for a store review through a coroutine that first requests the flow and then launches it.
 * The stored "IsReviewGiven" value is the gate: only "no" lets the flow start, and it becomes
 * "yes" before the coroutine runs.
 */
#include "services/ReviewPromptManager.h"

#include "data/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/review/ReviewService.h"

namespace orbitune {

void ReviewPromptManager::Awake() {
    instance = this;
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs) {
        Log::Error("ReviewPromptManager: no preferences store; the review state is not kept");
        return;
    }
    // A missing key means a first launch. Both values are written together, so later launches
    // leave the finish counter alone.
    if (!prefs->HasKey(PrefKeys::IsReviewGiven)) {
        WritePref(*prefs, PrefKeys::IsReviewGiven, "no");
        WritePref(*prefs, PrefKeys::ReviewTime, 0);
    }
}

void ReviewPromptManager::OnDestroy() {
    // A later Awake may have put another manager here; that one must stay registered.
    if (instance == this) {
        instance = nullptr;
    }
}

void ReviewPromptManager::showReviewPopUp() {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    // Without a store the attempt could not be recorded, so the flow does not start.
    if (!prefs || ReadPref(*prefs, PrefKeys::IsReviewGiven) != "no") {
        return;
    }
    // Written before the flow starts: whatever happens next, the game never asks again.
    WritePref(*prefs, PrefKeys::IsReviewGiven, "yes");
    StartCoroutine(RequestReview());
}

Routine ReviewPromptManager::RequestReview() {
    review::ReviewService* manager = engine().Get<review::ReviewService>();
    if (!manager) {
        co_return;
    }
    const AsyncOp<review::ReviewRequestResult> request = manager->RequestReviewFlow();
    const review::ReviewRequestResult requested = co_await request;
    // A failed request ends here with no retry, since the attempt is already stored. The info is
    // dereferenced only after this check.
    if (requested.error != review::ReviewErrorCode::NoError || !requested.info) {
        co_return;
    }
    const AsyncOp<review::ReviewLaunchResult> launch = manager->LaunchReviewFlow(*requested.info);
    co_await launch;
}

}  // namespace orbitune
