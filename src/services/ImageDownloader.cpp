/*
 * Fetches one picture over HTTP and puts it into a list of interface pictures. The public call
 * starts the private routine on the owner and hands back its handle; the routine waits for the
 * client's texture, fills the pictures and then calls back.
 */
#include "services/ImageDownloader.h"

#include "data/SettingKeys.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/io/HttpClient.h"
#include "platform/ui/RawImage.h"

namespace orbitune {

RoutineHandle ImageDownloader::DownloadAndSetImage(Component& owner, const std::string& url,
                                                   std::vector<RawImage*> images,
                                                   std::function<void()> callback) {
    return owner.StartCoroutine(Download(owner, url, std::move(images), std::move(callback)));
}

// Text, list and callback are taken by value so that they live in the routine's frame; references
// could dangle once the caller has returned.
Routine ImageDownloader::Download(Component& owner, std::string url, std::vector<RawImage*> images,
                                  std::function<void()> callback) {
    HttpClient* http = owner.engine().Get<HttpClient>();
    if (!http) {
        Log::Error("Failed to download image: there is no HTTP client for " + url);
        co_return;
    }
    // The request handle goes with the routine's frame: the client is released either way.
    HttpContent<Texture> result = co_await http->GetTexture(
        url, SettingKeys::DownloadLimit(owner.engine(), SettingKeys::HttpMaxPictureBytes));
    if (!result.value) {
        Log::Error("Failed to download image: " + result.response.error);
        co_return;
    }
    // Null entries are skipped; the callback still runs when no picture was set.
    for (RawImage* image : images) {
        if (image) {
            image->texture = result.value;
        }
    }
    if (callback) {
        callback();
    }
}

}  // namespace orbitune
