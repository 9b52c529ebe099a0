/*
 * Joins the configured content base URL and a feed's path into one address.
 */
#include "content/ContentFeed.h"

#include "data/SettingKeys.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/io/ContentUrl.h"

namespace orbitune {

std::string ContentFeedUrl(const Engine& engine, const std::string& path, std::string& error) {
    const Settings* settings = engine.Get<Settings>();
    const std::string base = settings ? settings->GetString(SettingKeys::ContentBaseUrl) : "";
    // A missing Settings service and an unset base URL end the same way here.
    if (base.empty()) {
        error = "no content base URL is set for " + path;
        return {};
    }
    // On success `error` is left untouched, so callers test the returned text.
    std::optional<std::string> url = ResolveContentUrl(base, path);
    if (!url) {
        error = "the feed " + path + " has no address under " + base;
        return {};
    }
    return *url;
}

}  // namespace orbitune
