#include "content/DiskDataLoader.h"

#include "content/ContentFeed.h"
#include "data/SettingKeys.h"
#include "platform/Engine.h"
#include "platform/JsonHelper.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"
#include "platform/io/HttpClient.h"

namespace orbitune {

void DiskDataLoader::Awake() {
    ClaimSingleInstance(Instance, this);
}

void DiskDataLoader::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

void DiskDataLoader::Start() {
    StartCoroutine(LoadDiskData());
}

Routine DiskDataLoader::LoadDiskData() {
    std::string error;
    const std::string url = ContentFeedUrl(engine(), FeedPath, error);
    HttpClient* http = engine().Get<HttpClient>();
    if (url.empty() || !http) {
        Log::Info("Error");
        Log::Info(std::string(FeedPath) + ": " + (http ? error : "there is no HTTP client"));
        co_return;
    }
    const HttpRequest<HttpResponse> request =
        http->Get(url, SettingKeys::DownloadLimit(engine(), SettingKeys::HttpMaxFeedBytes));
    const HttpResponse response = co_await request;
    if (!response.error.empty()) {
        Log::Info("Error");
        Log::Info(std::string(FeedPath) + ": " + response.error);
        co_return;
    }
    JsonResult<std::vector<DiskData>> records = JsonHelper::getJsonArray<DiskData>(response.Text());
    if (!records) {
        // What was there (nothing, on the first load) stays.
        Log::Error(std::string(FeedPath) +
                   " is not an array of disk data records: " + records.error);
        co_return;
    }
    dynamicDiskData = std::move(*records);
}

}  // namespace orbitune
