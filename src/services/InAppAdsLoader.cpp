/*
 * Downloads a JSON feed once on waking and shows a randomly picked element of it as a looping
 * video with a name and an address to open. Two paths lead to a pick: the feed's arrival and each
 * later activation, both through ChangeAd. The parsed feed is kept in _jsonNode, so a new pick
 * needs no new request.
 */
#include "services/InAppAdsLoader.h"

#include "data/SettingKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/io/HttpClient.h"
#include "platform/media/VideoPlayer.h"
#include "platform/opener/AddressOpener.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <vector>

namespace orbitune {
namespace {

// Removes each quote mark, inside the text as well as around it: "ab"c" becomes abc.
std::string WithoutQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

}  // namespace

void InAppAdsLoader::Awake() {
    StartCoroutine(DownloadFeed());
}

void InAppAdsLoader::OnEnable() {
    // Before the feed has arrived there is nothing to pick from; DownloadFeed makes the first pick
    // itself.
    if (HoldsFeed()) {
        ChangeAd();
    }
}

// A hidden view does not go on decoding pictures nobody sees.
void InAppAdsLoader::OnDisable() {
    if (videoPlayer) {
        videoPlayer->Stop();
    }
}

bool InAppAdsLoader::HoldsFeed() const {
    return _jsonNode && !_jsonNode->IsNull();
}

Routine InAppAdsLoader::DownloadFeed() {
    HttpClient* http = engine().Get<HttpClient>();
    if (!http) {
        Log::Error("Log error.");
        Log::Error("There is no HTTP client for the feed " + BaseUrl);
        co_return;
    }
    // Read on the client's conversion thread: a large feed never holds up a frame.
    const HttpContent<JsonDocument> result = co_await http->GetJson(
        BaseUrl, SettingKeys::DownloadLimit(engine(), SettingKeys::HttpMaxFeedBytes));
    const HttpResponse& response = result.response;
    if (response.IsDecodeError()) {
        Log::Error("House-ad feed " + BaseUrl + " is not JSON: " + response.error);
        co_return;
    }
    if (!result.value) {
        Log::Error("Log error.");
        Log::Error(response.error);
        co_return;
    }
    for (const std::string& warning : result.value->warnings) {
        Log::Warning("House-ad feed " + BaseUrl + ": " + warning);
    }
    _jsonNode = result.value->root;
    Log::Info("json data is " + result.value->text);
    ChangeAd();
}

// An element is worth a card when it names its video and its title as texts; anything
// else (a null, an object without them, a number) would show raw data or an empty box.
bool InAppAdsLoader::IsShowable(const JsonNode& element) {
    // An empty text counts as missing, just like a member of another type.
    auto text = [&element](std::string_view key) {
        const JsonNode member = element[key];
        return member.IsString() && !member.AsString().empty();
    };
    return element.IsObject() && text("videoName") && text("videoUrl");
}

void InAppAdsLoader::ChangeAd() {
    std::vector<int> showable;
    if (HoldsFeed()) {
        // Positions are collected rather than elements, so that the draw below is even among the
        // showable ones.
        for (int i = 0; i < _jsonNode->Count(); ++i) {
            if (IsShowable((*_jsonNode)[i])) {
                showable.push_back(i);
            }
        }
    }
    if (showable.empty()) {
        if (HoldsFeed()) {
            Log::Warning("House-ad feed " + BaseUrl +
                         " has no element with a videoName and a videoUrl; no card is shown");
        }
        // With no feed or no showable element the whole object is hidden, so no earlier card stays
        // up.
        gameObject().SetActive(false);
        return;
    }
    // Both bounds are inclusive, hence the minus one: with showable positions 0, 2 and 3 the draw
    // is 0 to 2, and a draw of 1 picks element 2. The list is not empty here, which keeps the
    // range valid.
    const int pick =
        std::uniform_int_distribution<int>(0, static_cast<int>(showable.size()) - 1)(_random);
    const JsonNode element = (*_jsonNode)[showable[static_cast<size_t>(pick)]];
    if (videoPlayer) {
        videoPlayer->url = element["videoUrl"].AsString();
        videoPlayer->isLooping = true;
    }
    if (adNameText) {
        adNameText->text = element["videoName"].AsString();
    }
    // IsShowable does not check clickUrl, so an element without a usable address can still be
    // shown.
    _clickURL = WithoutQuotes(element["clickUrl"].ToString());
    if (videoPlayer) {
        videoPlayer->Stop();
        videoPlayer->Prepare();
        videoPlayer->Play();
    }
}

void InAppAdsLoader::HandleOpenURL() {
    if (AddressOpener* opener = engine().Get<AddressOpener>()) {
        opener->Open(_clickURL);
    }
}

}  // namespace orbitune
