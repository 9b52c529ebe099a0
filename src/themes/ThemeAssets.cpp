/*
 * Builds the game's theme from JSON files in one directory and hands it to the theme components.
 * Each reader takes one file and falls back to built-in data when it cannot be used; the checks
 * that follow pad short tables and drop colour sets whose indices do not fit. Problems travel as
 * text, and Report both logs them and keeps them in errors, so a broken file costs its part of the
 * theme and not the load. ApplyTo then copies tables and materials into the components but shares
 * the list of sets.
 */
#include "themes/ThemeAssets.h"

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "themes/ColorPalet.h"
#include "themes/ColorSelector.h"
#include "themes/ColorSetData.h"
#include "themes/PipeMaterialChanger.h"
#include "themes/SkyBoxManager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace orbitune {

namespace {

using nlohmann::json;

// An empty directory gives the bare file name, and a trailing slash is not doubled: "themes" and
// "themes/" both lead to "themes/" plus the file.
std::string Join(const std::string& dir, const char* file) {
    if (dir.empty()) {
        return file;
    }
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

// The file's JSON, or nothing with the reason in error.
std::optional<json> ReadJsonFile(const std::string& path, std::string& error) {
    JsonResult<std::string> text = JsonText::ReadFile(path);
    if (!text) {
        error = text.error;
        return std::nullopt;
    }
    JsonResult<json> parsed = JsonText::Parse(*text);
    if (!parsed) {
        error = "is not valid JSON (" + parsed.error + ")";
        return std::nullopt;
    }
    // A list or a bare number at the top level is refused here, so callers can go straight to
    // looking up members by key.
    if (!parsed->is_object()) {
        error = "does not hold a JSON object";
        return std::nullopt;
    }
    return std::move(*parsed);
}

// Accepts hex text or a list of three or four numbers from 0 to 1, and writes out only on success.
// A list of three is opaque: [0.5, 0.25, 1] gives (0.5, 0.25, 1, 1).
bool ReadColor(const json& node, Color& out) {
    if (node.is_string()) {
        auto color = Color::FromHex(node.get<std::string>());
        if (color) {
            out = *color;
        }
        return color.has_value();
    }
    if (node.is_array() && (node.size() == 3 || node.size() == 4)) {
        float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (size_t i = 0; i < node.size(); ++i) {
            if (!node[i].is_number()) {
                return false;
            }
            const double channel = node[i].get<double>();
            if (!(channel >= 0.0 && channel <= 1.0)) {
                return false;
            }
            channels[i] = static_cast<float>(channel);
        }
        out = Color(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }
    return false;
}

// Returns the problem, or an empty string on success. After a bad entry out still holds the
// colours read before it, so the caller passes a scratch table. An empty list is accepted here and
// left to CheckPalette.
std::string ReadColorTable(const json& file, const char* key, std::vector<Color>& out) {
    auto it = file.find(key);
    if (it == file.end() || !it->is_array()) {
        return fmt::format("\"{}\" is missing or not a list", key);
    }
    out.clear();
    for (size_t i = 0; i < it->size(); ++i) {
        Color color;
        if (!ReadColor((*it)[i], color)) {
            return fmt::format(
                "\"{}\" entry {} is not a colour (\"#RRGGBB[AA]\" or [r, g, b(, a)])", key, i);
        }
        out.push_back(color);
    }
    return {};
}

std::string ReadSingleColor(const json& file, const char* key, Color& out) {
    auto it = file.find(key);
    if (it == file.end() || !ReadColor(*it, out)) {
        return fmt::format("\"{}\" is missing or not a colour", key);
    }
    return {};
}

std::string ReadInt32(const json& object, const char* key, int32_t& out) {
    auto it = object.find(key);
    // 3 is accepted but 3.0 is not, because the JSON library holds the latter as floating point.
    if (it == object.end() || !it->is_number_integer()) {
        return fmt::format("\"{}\" is missing or not a whole number", key);
    }
    // Read at 64 bits first, so that 3000000000 is reported as out of range instead of being cut
    // down to an int32.
    auto value = it->get<int64_t>();
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return fmt::format("\"{}\" is out of range", key);
    }
    out = static_cast<int32_t>(value);
    return {};
}

// Stops at the first bad entry with the earlier materials already in out; the callers then replace
// the whole list. An empty list passes.
std::string ReadMaterialList(const json& file, const char* key,
                             std::vector<std::shared_ptr<Material>>& out) {
    auto it = file.find(key);
    if (it == file.end() || !it->is_array()) {
        return fmt::format("\"{}\" is missing or not a list", key);
    }
    out.clear();
    for (size_t i = 0; i < it->size(); ++i) {
        std::string error;
        auto material = ThemeAssets::ReadMaterial((*it)[i], error);
        if (!material) {
            return fmt::format("\"{}\" entry {}: {}", key, i, error);
        }
        out.push_back(std::make_shared<Material>(std::move(*material)));
    }
    return {};
}

// Copies the materials themselves and not just the pointers, so a component that changes its
// materials leaves the theme's alone. Null entries stay null, which keeps the positions.
std::vector<std::shared_ptr<Material>> CopyMaterials(
    const std::vector<std::shared_ptr<Material>>& materials) {
    std::vector<std::shared_ptr<Material>> copies;
    copies.reserve(materials.size());
    for (const auto& material : materials) {
        copies.push_back(material ? std::make_shared<Material>(*material) : nullptr);
    }
    return copies;
}

bool Inside(int index, size_t count) {
    return index >= 0 && static_cast<size_t>(index) < count;
}

// The built-in theme: small, valid, and what every broken file falls back to.
std::shared_ptr<Material> PipeMaterial(const char* name, float pattern, Color a, Color b) {
    auto material = std::make_shared<Material>("Orbitune/Pipe", name);
    material->SetColor(PipeMaterialChanger::kColorA, a);
    material->SetColor(PipeMaterialChanger::kColorB, b);
    // Starts with the split at the end of the sweep range, as after a finished colour sweep.
    material->SetFloat(PipeMaterialChanger::kSplitPoint, PipeMaterialChanger::kSweepEnd);
    material->SetVector("_ScrollSpeed", glm::vec4(0.0f));
    material->SetFloat("_Pattern", pattern);
    return material;
}

}  // namespace

// Builds a material from its JSON object, or returns nothing and puts the reason in error. The
// first bad member rejects the whole material.
std::optional<Material> ThemeAssets::ReadMaterial(const json& node, std::string& error) {
    if (!node.is_object()) {
        error = "a material must be a JSON object";
        return std::nullopt;
    }
    // Looked up ahead of the member loop because the material is constructed from the shader name;
    // the loop then skips that key.
    auto shader = node.find("shader");
    if (shader == node.end() || !shader->is_string() || shader->get<std::string>().empty()) {
        error = "\"shader\" is missing or not a name";
        return std::nullopt;
    }
    Material material(shader->get<std::string>());
    for (const auto& [key, value] : node.items()) {
        if (key == "shader") {
            continue;
        }
        if (key == "name") {
            if (!value.is_string()) {
                error = "\"name\" is not text";
                return std::nullopt;
            }
            material.SetName(value.get<std::string>());
        } else if (key == "renderQueue") {
            // The type test comes first because get on a value that is not a number throws.
            if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
                value.get<int64_t>() > 5000) {
                error = "\"renderQueue\" is not a whole number from 0 to 5000";
                return std::nullopt;
            }
            material.SetRenderQueue(value.get<int>());
        } else if (key == "floats" && value.is_object()) {
            for (const auto& [property, number] : value.items()) {
                if (!number.is_number() || !std::isfinite(number.get<double>())) {
                    error = fmt::format("float \"{}\" is not a number", property);
                    return std::nullopt;
                }
                material.SetFloat(property, number.get<float>());
            }
        } else if (key == "colors" && value.is_object()) {
            for (const auto& [property, colorNode] : value.items()) {
                Color color;
                if (!ReadColor(colorNode, color)) {
                    error = fmt::format("colour \"{}\" is not a colour", property);
                    return std::nullopt;
                }
                material.SetColor(property, color);
            }
        } else if (key == "vectors" && value.is_object()) {
            for (const auto& [property, vectorNode] : value.items()) {
                glm::vec4 vector(0.0f);
                // An empty list, or a value that is no list, leaves ok false and the loop does not
                // run. Components not given stay 0: [0, 2] becomes (0, 2, 0, 0).
                bool ok = vectorNode.is_array() && !vectorNode.empty() && vectorNode.size() <= 4;
                for (size_t i = 0; ok && i < vectorNode.size(); ++i) {
                    ok = vectorNode[i].is_number() && std::isfinite(vectorNode[i].get<double>());
                    if (ok) {
                        vector[static_cast<int>(i)] = vectorNode[i].get<float>();
                    }
                }
                if (!ok) {
                    error = fmt::format("vector \"{}\" is not a list of 1 to 4 numbers", property);
                    return std::nullopt;
                }
                material.SetVector(property, vector);
            }
        } else {
            // Also reached by "floats", "colors" and "vectors" when their value is not an object,
            // since the type test is part of those branches. A misspelt key is thus an error and
            // does not go unnoticed.
            error = fmt::format("unknown or malformed member \"{}\"", key);
            return std::nullopt;
        }
    }
    return material;
}

// Builds a new theme at each call, so fallbacks can take parts of it without sharing them. The
// colour literals are dereferenced unchecked and must stay valid. The tables must also fit each
// other, with as many pipe and trail colours as ball colours and at least five obstacle colours,
// because CheckPalette can install this palette without padding it and pads other palettes from
// it.
ThemeAssets ThemeAssets::Defaults() {
    ThemeAssets theme;
    theme.palette.ballColors = {*Color::FromHex("#FF6B6B"), *Color::FromHex("#4ECDC4"),
                                *Color::FromHex("#FFD166"), *Color::FromHex("#A66CFF")};
    theme.palette.pipeColor = {*Color::FromHex("#C44545"), *Color::FromHex("#2E9E96"),
                               *Color::FromHex("#D9A93C"), *Color::FromHex("#7A45D1")};
    theme.palette.playerTrailColor = {*Color::FromHex("#FF9A9ACC"), *Color::FromHex("#8CE3DDCC"),
                                      *Color::FromHex("#FFE19ACC"), *Color::FromHex("#C9A3FFCC")};
    theme.palette.obstaclesColors = {*Color::FromHex("#2F3542"), *Color::FromHex("#3D2C5C"),
                                     *Color::FromHex("#7A1F2B"), *Color::FromHex("#123D4A"),
                                     *Color::FromHex("#FFD32A")};
    theme.colorSets = std::make_shared<ColorSetData>();
    // The fields are ball colour, first and second obstacle colour, pipe material and sky. {1, 2,
    // 0, 1, 0} takes ball colour 1, obstacle colours 2 and 0, pipe material 1 and sky 0, so each
    // index has to exist in the tables built here.
    theme.colorSets->Add({0, 0, 1, 0, -1});
    theme.colorSets->Add({1, 2, 0, 1, 0});
    theme.colorSets->Add({2, 3, 1, 0, -1});
    theme.colorSets->Add({3, 0, 2, 1, 0});
    theme.pipeMaterials = {
        PipeMaterial("PipeStripes", 0.0f, Color::White(), Color::White()),
        PipeMaterial("PipeRings", 1.0f, Color::White(), Color::White()),
    };
    auto sky = std::make_shared<Material>("Orbitune/SkyGradient", "SkyDusk");
    sky->SetColor("_TopColor", *Color::FromHex("#141E46"));
    sky->SetColor("_HorizonColor", *Color::FromHex("#C86B85"));
    sky->SetColor("_BottomColor", *Color::FromHex("#2B1B3D"));
    sky->SetFloat("_Exponent", 1.5f);
    theme.skyMaterials = {sky};
    theme.ringMaterial = std::make_shared<Material>("Orbitune/Ring", "Ring");
    theme.ringMaterial->SetRenderQueue(Material::kTransparentQueue);
    return theme;
}

std::string ThemeAssets::PathOf(const char* file) const {
    return Join(_dir, file);
}

// Loading goes on after a report. The line is logged before it is moved into the list, since it is
// empty or unspecified afterwards.
void ThemeAssets::Report(std::string_view file, const std::string& problem) {
    std::string line = fmt::format("Theme asset {}: {}", file, problem);
    Log::Error(line);
    errors.push_back(std::move(line));
}

ThemeAssets ThemeAssets::Load(const std::string& themesDir) {
    ThemeAssets theme;
    // The checks build the paths in their messages from this through PathOf.
    theme._dir = themesDir;
    theme.ReadPalette(themesDir);
    theme.ReadSkyMaterials(themesDir);
    theme.ReadPipeMaterials(themesDir);
    theme.ReadRingMaterial(themesDir);
    theme.ReadColorSets(themesDir);
    // The palette and the pipe list are padded before the sets are judged, because padding can
    // make a set valid: with three obstacle colours in the file, index 4 is usable only once the
    // table is filled up.
    theme.CheckPalette();
    theme.CheckPipeMaterials();
    theme.CheckColorSets();
    return theme;
}

void ThemeAssets::ReadPalette(const std::string& dir) {
    const std::string path = Join(dir, kPaletteFile);
    std::string error;
    std::optional<json> file = ReadJsonFile(path, error);
    // Everything goes into a scratch palette that is installed whole. One bad table or text colour
    // gives up the file's other values too, so a half-read palette does not reach the theme.
    Palette read;
    if (file) {
        for (auto [key, table] : {std::pair{"ballColors", &read.ballColors},
                                  std::pair{"obstaclesColors", &read.obstaclesColors},
                                  std::pair{"pipeColor", &read.pipeColor},
                                  std::pair{"playerTrailColor", &read.playerTrailColor}}) {
            // Once error is set the remaining keys are skipped, so the first problem is the one
            // reported.
            if (error.empty()) {
                error = ReadColorTable(*file, key, *table);
            }
        }
        if (error.empty()) {
            error = ReadSingleColor(*file, "textEnabledColor", read.textEnabledColor);
        }
        if (error.empty()) {
            error = ReadSingleColor(*file, "textDisabledColor", read.textDisabledColor);
        }
    }
    if (!error.empty()) {
        Report(path, error + "; the built-in palette is used");
        palette = Defaults().palette;
        return;
    }
    palette = std::move(read);
}

void ThemeAssets::ReadColorSets(const std::string& dir) {
    const std::string path = Join(dir, kColorSetsFile);
    std::string error;
    std::optional<json> file = ReadJsonFile(path, error);
    auto sets = std::make_shared<ColorSetData>();
    if (file) {
        auto list = file->find("allColorSetData");
        if (list == file->end() || !list->is_array()) {
            error = "\"allColorSetData\" is missing or not a list";
        }
        // The test of error must come first: when the list was not found, error is set and list
        // may be the end iterator, which must not be dereferenced.
        for (size_t i = 0; error.empty() && i < list->size(); ++i) {
            const json& entry = (*list)[i];
            ColorSet set;
            if (!entry.is_object()) {
                error = fmt::format("set {} is not an object", i);
                break;
            }
            for (auto [key, field] : {std::pair{"playerColor", &set.playerColor},
                                      std::pair{"obstacleColorOne", &set.obstacleColorOne},
                                      std::pair{"obstacleColorTwo", &set.obstacleColorTwo},
                                      std::pair{"pipeMaterialIndex", &set.pipeMaterialIndex},
                                      std::pair{"skyboxIndex", &set.skyboxIndex}}) {
                if (std::string problem = ReadInt32(entry, key, *field); !problem.empty()) {
                    error = fmt::format("set {}: {}", i, problem);
                    // Leaves the field loop only. The test of error below keeps the half-read set
                    // out, and the outer loop then ends on its own condition.
                    break;
                }
            }
            if (error.empty()) {
                sets->Add(set);
            }
        }
    }
    // A malformed entry gives up the whole file, whereas a set with an index outside its table is
    // dropped on its own by CheckColorSets.
    if (!error.empty()) {
        Report(path, error + "; the built-in colour sets are used");
        colorSets = Defaults().colorSets;
        return;
    }
    colorSets = std::move(sets);
}

void ThemeAssets::ReadSkyMaterials(const std::string& dir) {
    const std::string path = Join(dir, kSkyMaterialsFile);
    std::string error;
    std::optional<json> file = ReadJsonFile(path, error);
    if (file) {
        // An empty list is accepted as a theme without skies; CheckColorSets then keeps just the
        // sets whose sky is -1.
        error = ReadMaterialList(*file, "skyBoxes", skyMaterials);
    }
    if (!error.empty()) {
        Report(path, error + "; the built-in sky is used");
        skyMaterials = Defaults().skyMaterials;
    }
}

void ThemeAssets::ReadPipeMaterials(const std::string& dir) {
    const std::string path = Join(dir, kPipeMaterialsFile);
    std::string error;
    std::optional<json> file = ReadJsonFile(path, error);
    if (file) {
        error = ReadMaterialList(*file, "allPipeMaterials", pipeMaterials);
    }
    if (!error.empty()) {
        Report(path, error + "; the built-in pipe materials are used");
        pipeMaterials = Defaults().pipeMaterials;
    }
    // Without a file the speed keeps the value it was constructed with. Otherwise it is judged
    // apart from the list, so a broken material does not cost a valid speed, nor the reverse.
    if (!file) {
        return;
    }
    auto speed = file->find("colorAnimationSpeed");
    if (speed == file->end() || !speed->is_number()) {
        Report(path, fmt::format("\"colorAnimationSpeed\" is missing or not a number; {} is used",
                                 kDefaultColorAnimationSpeed));
        return;
    }
    double value = speed->get<double>();
    if (!(value > 0.0) || !std::isfinite(value)) {
        // A step of 0 or less would never finish a colour sweep.
        Report(path, fmt::format("\"colorAnimationSpeed\" is {} but must be above 0; {} is used",
                                 value, kDefaultColorAnimationSpeed));
        return;
    }
    colorAnimationSpeed = static_cast<float>(value);
}

void ThemeAssets::ReadRingMaterial(const std::string& dir) {
    const std::string path = Join(dir, kRingMaterialFile);
    std::string error;
    std::optional<json> file = ReadJsonFile(path, error);
    std::optional<Material> material;
    if (file) {
        material = ReadMaterial(*file, error);
    }
    // Covers both failures with one report: error comes from ReadJsonFile when there is no usable
    // file, and from ReadMaterial when the content is wrong.
    if (!material) {
        Report(path, error + "; the built-in ring material is used");
        ringMaterial = Defaults().ringMaterial;
        return;
    }
    ringMaterial = std::make_shared<Material>(std::move(*material));
}

void ThemeAssets::CheckPalette() {
    const std::string path = PathOf(kPaletteFile);
    // Without ball colours there is nothing to pad the other tables from, so the whole palette is
    // replaced. The built-in one already meets the limits checked below.
    if (palette.ballColors.empty()) {
        Report(path, "\"ballColors\" is empty; the built-in palette is used");
        palette = Defaults().palette;
        return;
    }
    const Palette builtIn = Defaults().palette;
    const size_t balls = palette.ballColors.size();
    if (palette.obstaclesColors.size() < ColorPalet::kMinObstacleColors) {
        Report(path, fmt::format("\"obstaclesColors\" has {} entries but needs at least {}; "
                                 "padded with built-in colours",
                                 palette.obstaclesColors.size(), ColorPalet::kMinObstacleColors));
        // Padding keeps positions: a table of three receives the built-in colours 3 and 4, and its
        // own entries stay at 0 to 2.
        for (size_t i = palette.obstaclesColors.size(); i < ColorPalet::kMinObstacleColors; ++i) {
            palette.obstaclesColors.push_back(builtIn.obstaclesColors[i]);
        }
    }
    // Both are indexed by a ball-colour index.
    for (auto [key, table] : {std::pair{"pipeColor", &palette.pipeColor},
                              std::pair{"playerTrailColor", &palette.playerTrailColor}}) {
        if (table->size() < balls) {
            Report(path, fmt::format("\"{}\" has {} entries, fewer than the {} ball colours; "
                                     "padded with the ball colours",
                                     key, table->size(), balls));
            // With six ball colours and four pipe colours, ball colours 4 and 5 are appended. A
            // table longer than needed is left alone.
            for (size_t i = table->size(); i < balls; ++i) {
                table->push_back(palette.ballColors[i]);
            }
        }
    }
}

void ThemeAssets::CheckPipeMaterials() {
    if (pipeMaterials.size() < kPipeMaterialCount) {
        Report(PathOf(kPipeMaterialsFile),
               fmt::format("\"allPipeMaterials\" has {} entries but needs {}; filled in with "
                           "built-in materials",
                           pipeMaterials.size(), kPipeMaterialCount));
        auto builtIn = Defaults().pipeMaterials;
        // Entries from the file keep their places, and each missing position is filled from the
        // same position of the built-in list, which must therefore be at least kPipeMaterialCount
        // long.
        for (size_t i = pipeMaterials.size(); i < kPipeMaterialCount; ++i) {
            pipeMaterials.push_back(builtIn[i]);
        }
    }
}

void ThemeAssets::CheckColorSets() {
    // Gives the first field that does not fit as text, or an empty string when all fit. The value
    // -1 is valid for the sky alone.
    auto invalidField = [&](const ColorSet& set) -> std::string {
        if (!Inside(set.playerColor, palette.ballColors.size())) {
            return fmt::format("playerColor {} is not one of the {} ball colours", set.playerColor,
                               palette.ballColors.size());
        }
        for (auto [key, value] : {std::pair{"obstacleColorOne", set.obstacleColorOne},
                                  std::pair{"obstacleColorTwo", set.obstacleColorTwo}}) {
            if (!Inside(value, palette.obstaclesColors.size())) {
                return fmt::format("{} {} is not one of the {} obstacle colours", key, value,
                                   palette.obstaclesColors.size());
            }
        }
        if (!Inside(set.pipeMaterialIndex, pipeMaterials.size())) {
            return fmt::format("pipeMaterialIndex {} is not one of the {} pipe materials",
                               set.pipeMaterialIndex, pipeMaterials.size());
        }
        if (set.skyboxIndex != SkyBoxManager::kNoSky &&
            !Inside(set.skyboxIndex, skyMaterials.size())) {
            return fmt::format("skyboxIndex {} is neither -1 nor one of the {} sky materials",
                               set.skyboxIndex, skyMaterials.size());
        }
        return {};
    };

    auto valid = std::make_shared<ColorSetData>();
    for (int i = 0; i < colorSets->Count(); ++i) {
        // The entry is not null: the reader and the built-in theme both fill their lists through
        // Add.
        const ColorSet& set = *colorSets->At(i);
        if (std::string problem = invalidField(set); !problem.empty()) {
            Report(PathOf(kColorSetsFile),
                   fmt::format("set {} {}: {}; the set is left out", i, set.ToString(), problem));
            // Later sets move down a place. Leaving out set 1 of four puts set 2 at position 1,
            // and the position ColorSelector stores refers to this shortened list.
            continue;
        }
        valid->Add(set);
    }
    if (valid->Count() == 0) {
        Report(PathOf(kColorSetsFile), "no usable colour set; the built-in sets are used");
        // The built-in sets must outlive the loop over them.
        const ThemeAssets builtIn = Defaults();
        // The built-in sets are checked as well, since the palette may still be the file's: with
        // two ball colours, the built-in sets that use ball colours 2 and 3 do not fit.
        for (const auto& set : builtIn.colorSets->allColorSetData) {
            if (invalidField(*set).empty()) {
                valid->Add(*set);
            }
        }
        if (valid->Count() == 0) {
            valid->Add(ColorSet{0, 0, 1, 0, SkyBoxManager::kNoSky});
        }
    }
    // Replaced only now, because the loop above reads the old list. The new one holds at least one
    // set, so an advance has an entry to land on.
    colorSets = std::move(valid);
}

void ThemeAssets::ApplyTo(ColorPalet& palet) const {
    palet.ballColors = palette.ballColors;
    palet.obstaclesColors = palette.obstaclesColors;
    palet.pipeColor = palette.pipeColor;
    palet.playerTrailColor = palette.playerTrailColor;
    palet.textEnabledColor = palette.textEnabledColor;
    palet.textDisabledColor = palette.textDisabledColor;
}

void ThemeAssets::ApplyTo(ColorSelector& selector) const {
    // Shares the list instead of copying it: sets a designer adds or removes also change this
    // theme's list, and selectors given the same theme see each other's edits.
    selector.allColorSetData = colorSets;
}

void ThemeAssets::ApplyTo(PipeMaterialChanger& changer) const {
    // Each changer gets its own materials, so recolouring a pipe does not carry over into the
    // theme or another changer.
    changer.allPipeMaterials = CopyMaterials(pipeMaterials);
    changer.colorAnimationSpeed = colorAnimationSpeed;
}

void ThemeAssets::ApplyTo(SkyBoxManager& skies) const {
    skies.skyBoxes = CopyMaterials(skyMaterials);
}

}  // namespace orbitune
