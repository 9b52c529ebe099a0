// Every sprite the interface layout names is in assets/sprites as a PNG the game can decode:
// a layout change without scripts/make-sprites run afterwards shows up here.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(ORBITUNE_SOURCE_DIR) / "assets";

TEST(SpritegenTest, EveryLayoutSpriteIsADecodablePng) {
    std::ifstream in(kAssets / "ui" / "layout.json");
    const nlohmann::json layout = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(layout.is_discarded());
    ASSERT_TRUE(layout.contains("sprites"));
    ASSERT_FALSE(layout["sprites"].empty());
    for (const auto& [name, description] : layout["sprites"].items()) {
        SCOPED_TRACE(name);
        const fs::path path = kAssets / "sprites" / (name + ".png");
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
        ASSERT_NE(pixels, nullptr) << path << ": " << stbi_failure_reason();
        // Something is drawn, and the tintable ones are white.
        bool drawn = false, white = true;
        const bool tinted = description.value("shape", std::string()) != "ball";
        for (int i = 0; i < width * height; ++i) {
            const stbi_uc* px = pixels + i * 4;
            if (px[3] > 0) {
                drawn = true;
                white = white && px[0] == 255 && px[1] == 255 && px[2] == 255;
            }
        }
        stbi_image_free(pixels);
        EXPECT_TRUE(drawn);
        if (tinted) {
            EXPECT_TRUE(white) << "tinted sprites must be white so the element colour shows";
        }
    }
}

}  // namespace
