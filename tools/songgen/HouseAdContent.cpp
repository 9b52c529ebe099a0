/*
 * Builds the house ad content on disk from the promo list. For each promo it paints and encodes a
 * video, decodes that video again to check it, writes an icon, and collects records for three JSON
 * lists. Only after every promo has succeeded are the feed and then the settings file written, so
 * a reported failure in a promo leaves both JSON files as they were, though media already written
 * stays. The first failure stops the run, with its reason in problem.
 */
#include "HouseAdContent.h"

#include "AlbumArt.h"
#include "HouseAdPromos.h"
#include "VideoEncoder.h"

#include "data/SettingKeys.h"
#include "platform/media/VideoDecoder.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace orbitune::songgen {
namespace {

namespace fs = std::filesystem;
constexpr int kIconSize = 192;
constexpr int kVideoBitRate = 900000;

// Decodes the file from start to end and counts the pictures. A stream that breaks off early shows
// up as a count that is too low, and a missing sound track fails the check as well.
bool CheckVideo(const fs::path& path, int frames, std::string& problem) {
    std::ifstream file(path, std::ios::binary);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(file),
                                                             std::istreambuf_iterator<char>());
    std::string error;
    auto decoder = VideoDecoder::Open(bytes, path.string(), error);
    if (!decoder) {
        problem = error;
        return false;
    }
    VideoFrame frame;
    int count = 0;
    while (decoder->NextFrame(frame, error)) {
        ++count;
    }
    auto sound = decoder->DecodeAudio(error);
    if (count != frames || !sound) {
        problem = path.string() + ": decodes to " + std::to_string(count) + " of " +
                  std::to_string(frames) + " pictures" + (sound ? "" : ", no sound");
        return false;
    }
    return true;
}

// The stream's state after the write is the result, so a file that could not be opened also
// returns false.
bool WriteJson(const fs::path& path, const nlohmann::ordered_json& json) {
    std::ofstream file(path, std::ios::trunc);
    file << json.dump(2) << "\n";
    return static_cast<bool>(file);
}

}  // namespace

bool WriteHouseAds(const fs::path& assets, std::string& problem) {
    const fs::path folder = assets / "content" / "house-ads";
    // Existing folders are accepted. This overload reports failure by throwing, not through
    // problem.
    fs::create_directories(folder / "videos");
    fs::create_directories(folder / "icons");
    // Created as arrays explicitly, so an empty promo list would be written as [] rather than
    // null.
    nlohmann::ordered_json banners = nlohmann::ordered_json::array();
    nlohmann::ordered_json interstitials = nlohmann::ordered_json::array();
    nlohmann::ordered_json feed = nlohmann::ordered_json::array();
    for (const HouseAdPromo& promo : HouseAdPromos()) {
        const VideoClip clip = PaintPromo(promo);
        const fs::path video = folder / "videos" / (promo.slug + ".mp4");
        std::string error;
        if (!EncodeMp4(clip, video.string(), kVideoBitRate, error)) {
            problem = video.string() + ": " + error;
            return false;
        }
        if (!CheckVideo(video, static_cast<int>(clip.frames.size()), problem)) {
            return false;
        }
        const fs::path icon = folder / "icons" / (promo.slug + ".png");
        if (!WritePngRgba(icon.string(), PaintPromoIcon(promo, kIconSize), kIconSize)) {
            problem = icon.string() + ": cannot write";
            return false;
        }
        // The links have different bases: this one starts above the house-ads folder, the
        // interstitial record holds a bare file name, and the feed's videoUrl starts inside the
        // folder. Moving a folder means changing each of them.
        const std::string iconLink = "house-ads/icons/" + promo.slug + ".png";
        banners.push_back({{"bannerIconUrl", iconLink},
                           {"bannerAdAppName", promo.appName},
                           {"bannerAdHeadline", promo.headline},
                           {"bannerAdAppUrl", promo.appUrl}});
        interstitials.push_back({{"interstitialAdVideoUrl", promo.slug + ".mp4"},
                                 {"interstitialAdAppName", promo.appName},
                                 {"interstitialAdHeadline", promo.headline},
                                 {"interstitialAdAppUrl", promo.appUrl},
                                 {"interstitialAdBannerIconUrl", iconLink},
                                 {"adTime", kPromoSeconds}});
        feed.push_back({{"videoName", promo.appName},
                        {"videoUrl", "videos/" + promo.slug + ".mp4"},
                        {"clickUrl", promo.appUrl}});
        std::printf("house ad %-12s %5.1f s %dx%d video %6.1f kB\n", promo.slug.c_str(),
                    kPromoSeconds, clip.width, clip.height,
                    static_cast<double>(fs::file_size(video)) / 1024.0);
    }
    if (!WriteJson(folder / "data.json", feed)) {
        problem = (folder / "data.json").string() + ": cannot write";
        return false;
    }
    const fs::path settingsPath = assets / "settings.json";
    std::ifstream in(settingsPath);
    // With exceptions off, a parse error yields a discarded value. It is not an object, so a
    // missing file, broken JSON and a top-level array all end in the same error before anything is
    // overwritten.
    nlohmann::ordered_json settings = nlohmann::ordered_json::parse(in, nullptr, false);
    if (!settings.is_object()) {
        problem = settingsPath.string() + ": not a JSON object";
        return false;
    }
    // Assigning to an existing key replaces its value in place; a new key goes to the end.
    settings[SettingKeys::HouseBannerRecords] = banners;
    settings[SettingKeys::HouseInterstitialRecords] = interstitials;
    if (!WriteJson(settingsPath, settings)) {
        problem = settingsPath.string() + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace orbitune::songgen
