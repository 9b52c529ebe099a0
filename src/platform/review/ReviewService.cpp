/*
 * Runs one review flow at a time as a small state machine: a request leaves an open ticket, a
 * launch spends it and stores its op in _launch, and that op stays pending until Submit or NotNow
 * reaches Close. Both endings complete with the same empty result.
 */
#include "platform/review/ReviewService.h"

#include "platform/Log.h"

#include <algorithm>

namespace orbitune::review {

ReviewService::ReviewService(MainThreadDispatcher& mainThread, Options options)
    : _mainThread(mainThread), _options(options) {}

AsyncOp<ReviewRequestResult> ReviewService::RequestReviewFlow() {
    ++_requests;
    AsyncOp<ReviewRequestResult> op;
    ReviewRequestResult result;
    if (_options.failRequests) {
        result.error = ReviewErrorCode::ServiceUnavailable;
        result.message = "The review service is not available";
    } else {
        // A later request replaces the ticket: after tickets 1 and 2 only 2 launches. A failed
        // request leaves an open ticket as it was.
        _openTicket = ++_lastTicket;
        result.info = ReviewInfo{*_openTicket};
    }
    op.CompleteOnMainThread(_mainThread, std::move(result));
    return op;
}

AsyncOp<ReviewLaunchResult> ReviewService::LaunchReviewFlow(const ReviewInfo& info) {
    AsyncOp<ReviewLaunchResult> op;
    if (_launch || !_openTicket || *_openTicket != info.id) {
        op.CompleteOnMainThread(_mainThread, ReviewLaunchResult{ReviewErrorCode::InvalidRequest});
        return op;
    }
    ++_launches;
    _openTicket.reset();
    _stars = 0;
    _launch = op;
    return op;
}

void ReviewService::SetStars(int stars) {
    if (_launch) {
        _stars = std::clamp(stars, 1, 5);
    }
}

void ReviewService::Submit() {
    if (!_launch || _stars == 0) {
        return;
    }
    _submitted = _stars;
    Log::Info("Review sent to the store: " + std::to_string(_stars) + " of 5 stars");
    Close();
}

void ReviewService::NotNow() {
    if (_launch) {
        Close();
    }
}

void ReviewService::Close() {
    // Taken out before the reset, since Close needs a filled _launch and the op must outlive it.
    AsyncOp<ReviewLaunchResult> launch = *_launch;
    _launch.reset();
    launch.CompleteOnMainThread(_mainThread, ReviewLaunchResult{});
}

}  // namespace orbitune::review
