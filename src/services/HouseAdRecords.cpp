/*
 * Turns JSON lists of house ads into typed banner and interstitial records. Both ListFromJson
 * methods pass their list to ReadList with a lambda that checks and copies one entry, while
 * ReadList does the walking, the skipping and the logging. Each lambda finishes its checks before
 * it copies anything, so a record comes out whole or not at all.
 */
#include "services/BannerAdsData.h"
#include "services/InterstitialAdsData.h"

#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace orbitune {
namespace {

bool HasTexts(const nlohmann::json& entry, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        // The contains test must come first: on a const JSON object, operator[] requires the key
        // to exist. An empty string still passes.
        if (!entry.contains(key) || !entry[key].is_string()) {
            return false;
        }
    }
    return true;
}

// read fills one record and returns false to reject it. A rejected entry does not stop the walk:
// if the second of three is faulty, entries 0 and 2 are returned in order and the log names
// position 1.
template <class Record, class Read>
std::vector<Record> ReadList(const nlohmann::json& list, const std::string& source, Read read) {
    std::vector<Record> records;
    // A null list means no records and is not an error, unlike any other value that is not an
    // array.
    if (list.is_null()) {
        return records;
    }
    if (!list.is_array()) {
        Log::Error("House-ad records " + source + " are not a list; none are used");
        return records;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        Record record;
        if (list[i].is_object() && read(list[i], record)) {
            records.push_back(std::move(record));
        } else {
            Log::Error("House-ad record " + std::to_string(i) + " of " + source +
                       " lacks a field or has one of the wrong kind; it is left out");
        }
    }
    return records;
}

}  // namespace

std::vector<BannerAdsData> BannerAdsData::ListFromJson(const nlohmann::json& list,
                                                       const std::string& source) {
    return ReadList<BannerAdsData>(list, source, [](const nlohmann::json& e, BannerAdsData& r) {
        if (!HasTexts(e,
                      {"bannerIconUrl", "bannerAdAppName", "bannerAdHeadline", "bannerAdAppUrl"})) {
            return false;
        }
        r.bannerIconUrl = e["bannerIconUrl"];
        r.bannerAdAppName = e["bannerAdAppName"];
        r.bannerAdHeadline = e["bannerAdHeadline"];
        r.bannerAdAppUrl = e["bannerAdAppUrl"];
        return true;
    });
}

std::vector<InterstitialAdsData> InterstitialAdsData::ListFromJson(const nlohmann::json& list,
                                                                   const std::string& source) {
    return ReadList<InterstitialAdsData>(
        list, source, [](const nlohmann::json& e, InterstitialAdsData& r) {
            // The order of the tests matters, since get<double> throws on a value that is not a
            // number. An adTime of 0 is accepted, -1 is not, and whole numbers pass as well as
            // fractions.
            if (!HasTexts(
                    e, {"interstitialAdVideoUrl", "interstitialAdAppName", "interstitialAdHeadline",
                        "interstitialAdAppUrl", "interstitialAdBannerIconUrl"}) ||
                !e.contains("adTime") || !e["adTime"].is_number() ||
                e["adTime"].get<double>() < 0) {
                return false;
            }
            r.interstitialAdVideoUrl = e["interstitialAdVideoUrl"];
            r.interstitialAdAppName = e["interstitialAdAppName"];
            r.interstitialAdHeadline = e["interstitialAdHeadline"];
            r.interstitialAdAppUrl = e["interstitialAdAppUrl"];
            r.interstitialAdBannerIconUrl = e["interstitialAdBannerIconUrl"];
            r.adTime = e["adTime"].get<float>();
            return true;
        });
}

}  // namespace orbitune
