/*
 * Decides which sprites to draw and how many pixels each one gets. The layout tree is walked
 * first, gathering element sizes under each sprite name, because the medians that set a sprite's
 * size need every use. Each entry of the "sprites" section is then checked, matched to its uses
 * and sized. A bad entry adds a message and is skipped, and the rest still become jobs.
 */
#include "SpriteSheet.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace orbitune::sprites {

namespace {

// One element's size in canvas units. CollectUses stores only positive sizes, so Size can divide
// by the height.
struct Use {
    float width;
    float height;
};

using Uses = std::map<std::string, std::vector<Use>>;

// With explicit anchors the two corners must be equal; if only one is given, the other reads as
// null and the element counts as stretched. With neither, the anchor's name decides, and a missing
// name means "center".
bool IsPointAnchored(const nlohmann::json& rect) {
    if (rect.contains("anchorMin") || rect.contains("anchorMax")) {
        return rect.value("anchorMin", nlohmann::json()) ==
               rect.value("anchorMax", nlohmann::json());
    }
    const std::string anchor = rect.value("anchor", std::string("center"));
    return anchor.find("stretch") == std::string::npos;
}

// Sizes of the elements that show each sprite; stretched elements tell only margins.
void CollectUses(const nlohmann::json& node, Uses& uses) {
    if (!node.is_object()) {
        return;
    }
    const nlohmann::json image = node.value("image", nlohmann::json::object());
    const nlohmann::json rect = node.value("rect", nlohmann::json::object());
    if (image.is_object() && image.contains("sprite") && image["sprite"].is_string() &&
        rect.is_object() && IsPointAnchored(rect) && rect.contains("size")) {
        const nlohmann::json& size = rect["size"];
        if (size.is_array() && size.size() == 2 && size[0].is_number() && size[1].is_number() &&
            size[0].get<float>() > 0.0f && size[1].get<float>() > 0.0f) {
            // A sprite shown by several elements gets one entry for each, so common sizes weigh
            // more in the median.
            uses[image["sprite"].get<std::string>()].push_back(
                {size[0].get<float>(), size[1].get<float>()});
        }
    }
    // Children are visited even when this node shows no sprite or is stretched.
    if (node.contains("children") && node["children"].is_array()) {
        for (const nlohmann::json& child : node["children"]) {
            CollectUses(child, uses);
        }
    }
}

// Sorts its own copy. The list must not be empty, which Size ensures by checking the uses first.
// An even count averages the middle pair: 40, 60, 100, 200 gives 80.
float Median(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5f * (values[n / 2 - 1] + values[n / 2]);
}

// Flat rectangles follow their elements' proportions; round shapes stay square unless
// every element shows them wide (a glyph such as the equaliser).
void Size(SpriteJob& job, const std::vector<Use>& uses) {
    const std::string shape = job.description.value("shape", std::string());
    // These defaults stand when no use is known: a rounded rectangle then comes out at 256x128.
    float aspect = shape == "roundedRect" ? 2.0f : 1.0f;
    float canvasHeight = 128.0f;
    if (!uses.empty()) {
        std::vector<float> aspects, heights;
        for (const Use& use : uses) {
            aspects.push_back(use.width / use.height);
            heights.push_back(use.height);
        }
        canvasHeight = Median(heights);
        if (shape == "roundedRect" || shape == "icon") {
            aspect = Median(aspects);
        }
    }
    job.canvasHeight = canvasHeight;
    if (shape == "ball") {
        job.width = job.height = 192;
        return;
    }
    if (shape == "roundedRect") {
        // One pixel for each canvas unit, within limits.
        job.height = std::clamp(static_cast<int>(std::lround(canvasHeight)), 32, 256);
    } else if (shape == "icon") {
        // The threshold only picks the height; the width follows the aspect below either way. An
        // icon shown at 3:1 becomes 192x64.
        const bool wide = aspect > 1.25f;
        job.height = wide ? 64 : (canvasHeight > 300.0f ? 256 : 128);
    } else {
        job.height = 128;
    }
    aspect = shape == "roundedRect" || shape == "icon" ? aspect : 1.0f;
    job.width = static_cast<int>(std::lround(static_cast<float>(job.height) * aspect));
    // Too wide a sprite is shrunk in both directions to keep its proportions: aspect 4 at height
    // 256 would be 1024 wide, so it becomes 512x128.
    if (job.width > 512) {
        job.width = 512;
        job.height = std::max(16, static_cast<int>(std::lround(512.0f / aspect)));
    }
    // The floor of 16 pixels wins over the aspect for very narrow sprites.
    job.width = std::max(job.width, 16);
}

// A sprite only swapped in at run time ("ui/item_border_selected") is shown where its
// namesake is ("ui/item_border"): it takes that one's uses.
std::vector<Use> UsesOf(const std::string& name, const Uses& uses) {
    // An exact match wins over any prefix.
    if (auto it = uses.find(name); it != uses.end()) {
        return it->second;
    }
    const std::vector<Use>* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [other, found] : uses) {
        // The longest prefix wins: "ui/item_border_selected" picks "ui/item_border" over
        // "ui/item". With no match the result is empty and Size keeps its defaults.
        if (other.size() > bestLength && name.starts_with(other)) {
            best = &found;
            bestLength = other.size();
        }
    }
    return best ? *best : std::vector<Use>{};
}

}  // namespace

std::vector<SpriteJob> ReadSpriteSheet(const nlohmann::json& layout,
                                       std::vector<std::string>& errors) {
    std::vector<SpriteJob> jobs;
    if (!layout.is_object() || !layout.contains("sprites") || !layout["sprites"].is_object()) {
        errors.push_back("the layout has no \"sprites\" object");
        return jobs;
    }
    Uses uses;
    if (layout.contains("root")) {
        CollectUses(layout["root"], uses);
    }
    for (const auto& [name, description] : layout["sprites"].items()) {
        // Size and the renderer read "shape" as a string, so other types must be turned away here.
        if (!description.is_object() || !description.contains("shape") ||
            !description["shape"].is_string()) {
            errors.push_back("sprite \"" + name + "\": no \"shape\"");
            continue;
        }
        // The name becomes a path below the output directory. The test for ".." looks anywhere in
        // the name, so "a..b" is refused too.
        if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
            errors.push_back("sprite \"" + name + "\": not a usable file name");
            continue;
        }
        SpriteJob job{name, description};
        Size(job, UsesOf(name, uses));
        jobs.push_back(std::move(job));
    }
    return jobs;
}

}  // namespace orbitune::sprites
