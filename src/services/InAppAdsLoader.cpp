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

namespace orbitune {
namespace {

std::string WithoutQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

}  // namespace

void InAppAdsLoader::Awake() {
    StartCoroutine(DownloadFeed());
}

void InAppAdsLoader::OnEnable() {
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

void InAppAdsLoader::ChangeAd() {
    const int count = _jsonNode ? _jsonNode->Count() : 0;
    const int position = count > 0 ? std::uniform_int_distribution<int>(0, count - 1)(_random) : 0;
    if (!HoldsFeed()) {
        gameObject().SetActive(false);
        return;
    }
    const JsonNode element = (*_jsonNode)[position];
    if (videoPlayer) {
        videoPlayer->url = WithoutQuotes(element["videoUrl"].ToString());
        videoPlayer->isLooping = true;
    }
    if (adNameText) {
        adNameText->text = element["videoName"].ToString();
    }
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
