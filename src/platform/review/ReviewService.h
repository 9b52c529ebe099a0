#pragma once

#include "platform/AsyncOp.h"
#include "platform/MainThreadDispatcher.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orbitune::review {

enum class ReviewErrorCode { NoError, ServiceUnavailable, InvalidRequest };

// A ticket for one review flow, handed out by a successful request. It launches once.
struct ReviewInfo {
    std::uint64_t id = 0;
};

struct ReviewRequestResult {
    std::optional<ReviewInfo> info;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    std::string message;
};

struct ReviewLaunchResult {
    ReviewErrorCode error = ReviewErrorCode::NoError;
};

// The store's in-app review service, as the game sees it: a request that yields a review
// ticket (or an error), and a launch that puts the review sheet over the game and ends
// when the player submits or leaves it. As on a phone, the game learns nothing of what
// the player chose. Requests and launches complete on the main thread at a later frame.
//
// The sheet itself is drawn by ReviewSheet; its buttons call SetStars, Submit and NotNow.
class ReviewService {
  public:
    struct Options {
        // Tests: every request fails, as on a device without the store.
        bool failRequests = false;
    };

    ReviewService(MainThreadDispatcher& mainThread, Options options);
    ReviewService(const ReviewService&) = delete;
    ReviewService& operator=(const ReviewService&) = delete;

    AsyncOp<ReviewRequestResult> RequestReviewFlow();
    // Shows the sheet; the op completes when it goes away. An unknown or spent ticket
    // completes at once with an error, and so does a launch while the sheet is up.
    AsyncOp<ReviewLaunchResult> LaunchReviewFlow(const ReviewInfo& info);

    // The sheet.
    bool sheetShown() const { return _launch.has_value(); }
    int stars() const { return _stars; }
    void SetStars(int stars);
    // Sends the rating (when one is chosen) and closes the sheet.
    void Submit();
    void NotNow();

    // What the store received: the last rating submitted.
    std::optional<int> submittedStars() const { return _submitted; }
    int requestCount() const { return _requests; }
    int launchCount() const { return _launches; }

  private:
    void Close();

    MainThreadDispatcher& _mainThread;
    Options _options;
    std::uint64_t _lastTicket = 0;
    std::optional<std::uint64_t> _openTicket;  // handed out, not launched yet
    std::optional<AsyncOp<ReviewLaunchResult>> _launch;
    int _stars = 0;
    std::optional<int> _submitted;
    int _requests = 0;
    int _launches = 0;
};

}  // namespace orbitune::review
