/*
 * Fetches one JSON feed when the component starts and keeps its records. Start launches a
 * coroutine that works out the address, waits for the download and its conversion on another
 * thread, then logs the outcome and stores the records. A failure at any step ends the coroutine
 * with the stored data unchanged.
 */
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
    // Read on the client's conversion thread: a large feed never holds up a frame.
    const HttpContent<Records> result = co_await http->GetConverted<Records>(
        url,
        [](const HttpResponse& response, std::string& why,
           const std::atomic<bool>& stop) -> std::shared_ptr<Records> {
            // `stop` is handed on to the reader, and the warnings travel with the records so that
            // they are logged after the wait rather than here.
            JsonResult<std::vector<DiskData>> read =
                JsonHelper::getJsonArray<DiskData>(response.Text(), &stop);
            if (!read) {
                why = read.error;
                return nullptr;
            }
            auto records = std::make_shared<Records>();
            records->records = std::move(*read);
            records->warnings = std::move(read.warnings);
            return records;
        },
        SettingKeys::DownloadLimit(engine(), SettingKeys::HttpMaxFeedBytes));
    const HttpResponse& response = result.response;
    // Tested before the general failure below, so that a feed that arrived but could not be read
    // gets an error of its own instead of the plain download message.
    if (response.IsDecodeError()) {
        // What was there (nothing, on the first load) stays.
        Log::Error(std::string(FeedPath) +
                   " is not an array of disk data records: " + response.error);
        co_return;
    }
    if (!response.error.empty() || !result.value) {
        Log::Info("Error");
        Log::Info(std::string(FeedPath) + ": " + response.error);
        co_return;
    }
    for (const std::string& warning : result.value->warnings) {
        Log::Warning(std::string(FeedPath) + ": " + warning);
    }
    // The only place the data is set. An empty array still sets it, so "arrived but empty" differs
    // from "absent".
    dynamicDiskData = std::move(result.value->records);
}

}  // namespace orbitune
