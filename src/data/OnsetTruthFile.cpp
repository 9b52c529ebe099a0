/*
 * Turns a JSON file of onset times into one sorted, thinned list per family and one over all
 * families together. Read asks for every family's name as a key of the file, checks each entry
 * before using it and passes the lists through Merge. Any problem ends the read with an error text
 * and no partial result; an empty list is accepted.
 */
#include "data/OnsetTruthFile.h"

#include "platform/JsonText.h"

#include <algorithm>

namespace orbitune {

const char* OnsetFamilyName(OnsetFamily family) {
    switch (family) {
        case OnsetFamily::Kick:
            return "kick";
        case OnsetFamily::Snare:
            return "snare";
        case OnsetFamily::Drums:
            return "drums";
        case OnsetFamily::Bass:
            return "bass";
        case OnsetFamily::Pitched:
            return "pitched";
    }
    return "pitched";
}

std::vector<double> OnsetTruthFile::Merge(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::vector<double> merged;
    for (double t : times) {
        // The distance is measured from the last kept time, not the last seen one: 0.00, 0.02 and
        // 0.04 keep 0.00 and 0.04.
        if (merged.empty() || t - merged.back() >= MergeSeconds) {
            merged.push_back(t);
        }
    }
    return merged;
}

std::optional<OnsetTruthFile> OnsetTruthFile::Read(const std::filesystem::path& path,
                                                   std::string& error) {
    const JsonResult<nlohmann::json> parsed = JsonText::ParseFile(path);
    if (!parsed) {
        error = parsed.error;
        return std::nullopt;
    }
    const nlohmann::json& node = *parsed;
    OnsetTruthFile truth;
    std::vector<double> all;
    for (OnsetFamily family : AllOnsetFamilies) {
        const char* name = OnsetFamilyName(family);
        if (!node.is_object() || !node.contains(name) || !node[name].is_array()) {
            error = path.string() + " has no list \"" + name + "\"";
            return std::nullopt;
        }
        std::vector<double> times;
        for (const auto& value : node[name]) {
            if (!value.is_number()) {
                error = path.string() + ": \"" + name + "\" holds " + value.dump() +
                        ", not a time in seconds";
                return std::nullopt;
            }
            times.push_back(value.get<double>());
        }
        // Copied before the move below takes the times, and unmerged on purpose: 0.98 in one
        // family with 1.00 and 1.02 in another keeps 0.98 and 1.02, while lists already merged
        // would keep only 0.98.
        all.insert(all.end(), times.begin(), times.end());
        truth._families[static_cast<size_t>(family)] = Merge(std::move(times));
    }
    truth._all = Merge(std::move(all));
    return truth;
}

}  // namespace orbitune
