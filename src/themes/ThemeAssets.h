#pragma once

#include "platform/Color.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class ColorPalet;
class ColorSelector;
class ColorSetData;
class Material;
class PipeMaterialChanger;
class SkyBoxManager;

// The colour-theme assets of assets/themes: the palette tables, the authored list of
// colour sets, the sky materials, the two pipe materials (with the sweep speed) and the
// ring material of the disks.
//
// Load checks what the theme components rely on and logs every problem as an error
// naming the file: a file that is missing or unreadable falls back to the built-in
// theme for that file; a palette table that is too short is padded; a colour set with
// an index outside its table is dropped (the built-in list is used if none is left);
// missing pipe materials are filled in from the built-in ones; a sweep speed that is
// not positive becomes the default. The game always gets a usable theme.
class ThemeAssets {
  public:
    static constexpr const char* kPaletteFile = "palette.json";
    static constexpr const char* kColorSetsFile = "color_sets.json";
    static constexpr const char* kSkyMaterialsFile = "sky_materials.json";
    static constexpr const char* kPipeMaterialsFile = "pipe_materials.json";
    static constexpr const char* kRingMaterialFile = "ring_material.json";
    static constexpr int kPipeMaterialCount = 2;
    static constexpr float kDefaultColorAnimationSpeed = 10.0f;

    struct Palette {
        std::vector<Color> ballColors;
        std::vector<Color> obstaclesColors;
        std::vector<Color> pipeColor;
        std::vector<Color> playerTrailColor;
        Color textEnabledColor = Color::White();
        Color textDisabledColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    };

    Palette palette;
    std::shared_ptr<ColorSetData> colorSets;
    std::vector<std::shared_ptr<Material>> skyMaterials;
    std::vector<std::shared_ptr<Material>> pipeMaterials;
    std::shared_ptr<Material> ringMaterial;
    float colorAnimationSpeed = kDefaultColorAnimationSpeed;
    // Every problem found by Load, as logged.
    std::vector<std::string> errors;

    // Reads the theme from a folder (normally <assets>/themes).
    static ThemeAssets Load(const std::string& themesDir);
    // The built-in theme (what Load falls back to).
    static ThemeAssets Defaults();

    // Hands the data to the scene's components (each gets its own copies of the
    // materials; the colour-set list is shared with the selector).
    void ApplyTo(ColorPalet& palet) const;
    void ApplyTo(ColorSelector& selector) const;
    void ApplyTo(PipeMaterialChanger& changer) const;
    void ApplyTo(SkyBoxManager& skies) const;

    // A material from its JSON form:
    //   {"name": "...", "shader": "...", "renderQueue": 2000,
    //    "floats": {"_X": 1.0}, "colors": {"_C": "#RRGGBB[AA]"}, "vectors": {"_V": [x, y, z, w]}}
    // "shader" is required; the rest is optional. On failure returns nothing and sets
    // error (without the source name).
    static std::optional<Material> ReadMaterial(const nlohmann::json& node, std::string& error);

  private:
    void ReadPalette(const std::string& dir);
    void ReadColorSets(const std::string& dir);
    void ReadSkyMaterials(const std::string& dir);
    void ReadPipeMaterials(const std::string& dir);
    void ReadRingMaterial(const std::string& dir);
    void CheckPalette();
    void CheckPipeMaterials();
    void CheckColorSets();
    void Report(std::string_view file, const std::string& problem);
    std::string PathOf(const char* file) const;

    std::string _dir;
};

}  // namespace orbitune
