#pragma once

#include "platform/Component.h"
#include "platform/JsonNode.h"
#include "platform/Routine.h"

#include <optional>
#include <random>
#include <string>

namespace orbitune {

class Text;
class VideoPlayer;

// The feed-driven video view: downloads the house-ad feed (a JSON list of objects with
// "videoName", "videoUrl" and "clickUrl") once, and each time the view is activated plays
// a random element's video with its name, a press opening its address.
class InAppAdsLoader : public Component {
  public:
    // Scene-set values.
    VideoPlayer* videoPlayer = nullptr;
    Text* adNameText = nullptr;
    // The feed's address.
    std::string BaseUrl;

    // Opens the shown element's address; bound to the view's button.
    void HandleOpenURL();
    void ChangeAd();

    const std::string& clickUrl() const { return _clickURL; }
    // The parsed feed; empty until one arrived.
    const std::optional<JsonNode>& feed() const { return _jsonNode; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    Routine DownloadFeed();
    bool HoldsFeed() const;
    static bool IsShowable(const JsonNode& element);

    std::string _clickURL;
    std::optional<JsonNode> _jsonNode;
    std::mt19937 _random{std::random_device{}()};
};

}  // namespace orbitune
