/*
 * Gives rendering tests one shared off-screen GL context, a small scene with a camera, and helpers
 * that compare drawn pixels with expected colours. SetUp obtains the context and makes it current
 * before building the renderer and its target, then hands the settings and meshes to the engine. A
 * test adds objects, calls Draw to get a Picture, and checks it at fixed pixels or at those
 * PixelOf finds for world points. PixelOf relies on the camera of the last Draw, so drawing comes
 * first.
 */
#pragma once

#include "platform/Camera.h"
#include "platform/Color.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/MeshBuilder.h"
#include "platform/MeshRegistry.h"
#include "platform/RenderSettings.h"
#include "platform/Renderer.h"
#include "platform/render/OffscreenGlContext.h"
#include "platform/render/PngWriter.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SceneRenderer.h"
#include "scene/GameMeshes.h"
#include "scene/SceneTuning.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace orbitune::testing {

// One off-screen GL context for the whole test run (made on first use).
inline OffscreenGlContext* SharedGlContext(std::string& error) {
    // Static like the context, because creation runs once: after a failure each later call returns
    // null again with the same reason, without another attempt.
    static std::string createError;
    // Kept to the end of the process: tearing EGL down inside exit handlers is not safe.
    static OffscreenGlContext* context = OffscreenGlContext::Create(createError).release();
    error = createError;
    return context;
}

inline std::string ShaderDir() {
    return std::string(ORBITUNE_SOURCE_DIR) + "/assets/shaders";
}

// The shipped scene values: the game's meshes are made with them.
inline const SceneTuning& ShippedTuning() {
    static const SceneTuning tuning =
        SceneTuning::Load(std::string(ORBITUNE_SOURCE_DIR) + "/assets/scene/tuning.json");
    return tuning;
}

// A picture read back from a render target, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Unchecked: x and y must lie inside the picture. In a picture 256 wide, pixel (3, 2) starts
    // at byte (2 * 256 + 3) * 4 = 2060.
    std::array<int, 4> At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

inline ::testing::AssertionResult PixelIs(const Picture& picture, int x, int y,
                                          const Color& expected, int tolerance = 1) {
    // Must come before At, which does no range check; a point off the picture becomes a readable
    // test failure.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is outside";
    }
    const auto want = expected.ToBytes();
    const auto got = picture.At(x, y);
    // Compares red, green and blue only; alpha is ignored. With a tolerance of 1, an expected 200
    // accepts 199 to 201.
    for (int c = 0; c < 3; ++c) {
        if (std::abs(got[c] - static_cast<int>(want[c])) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is (" << got[0] << ", " << got[1] << ", "
                   << got[2] << "), expected (" << int(want[0]) << ", " << int(want[1]) << ", "
                   << int(want[2]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The same comparison as PixelIs but as a plain bool, for tests that sort a pixel into one of
// several colours without failing on a mismatch.
inline bool SameColour(const std::array<int, 4>& got, const Color& expected, int tolerance = 1) {
    const auto want = expected.ToBytes();
    for (int c = 0; c < 3; ++c) {
        if (std::abs(got[c] - static_cast<int>(want[c])) > tolerance) {
            return false;
        }
    }
    return true;
}

// A scene with a camera at (0, 0, -10) looking down +z, drawn off-screen.
class RenderTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 256;

    void SetUp() override {
        std::string error;
        OffscreenGlContext* context = SharedGlContext(error);
        if (!context) {
            // The skip returns from this SetUp only. A derived SetUp that calls it must check
            // IsSkipped() before using camera or renderer, which are still null.
            GTEST_SKIP() << "No EGL device could be created: " << error;
        }
        ASSERT_TRUE(context->MakeCurrent());
        renderer = std::make_unique<SceneRenderer>(ShaderDir());
        renderer->style.fogEnd = 0.0f;  // fog off: colours are checked exactly
        target = std::make_unique<RenderTarget>(kWidth, kHeight);
        ASSERT_TRUE(target->valid());
        engine.Provide<RenderSettings>(&settings);
        GameMeshes::RegisterMeshes(meshes, ShippedTuning());
        meshes.Register("quad", MeshBuilder::Quad());
        engine.Provide<MeshRegistry>(&meshes);

        GameObject* cameraObject = engine.scene().CreateObject("Main Camera");
        cameraObject->tag = Camera::kMainCameraTag;
        cameraObject->transform().SetLocalPosition({0.0f, 0.0f, -10.0f});
        camera = cameraObject->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = background;
    }

    // Runs even when SetUp skipped or stopped early; resetting an empty pointer does nothing.
    void TearDown() override {
        // GL objects go while the context is still current.
        target.reset();
        renderer.reset();
    }

    Renderer* AddRenderer(const std::string& name, const std::string& mesh,
                          std::shared_ptr<Material> material) {
        GameObject* object = engine.scene().CreateObject(name);
        return object->AddComponent<Renderer>(std::move(material), mesh);
    }

    Picture Draw(float frameSeconds = 0.0f) {
        // Bound before rendering so that the frame lands in the target ReadPixels reads from.
        target->Bind();
        renderer->Render(engine.scene(), kWidth, kHeight, frameSeconds);
        Picture picture{kWidth, kHeight, target->ReadPixels()};
        Dump(picture);
        return picture;
    }

    // ORBITUNE_RENDER_DUMP=dir keeps every picture for a look by eye.
    void Dump(const Picture& picture) {
        // Does nothing unless the variable is set. A failed write leaves the test result alone,
        // since the error text is dropped.
        if (const char* dir = std::getenv("ORBITUNE_RENDER_DUMP")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string error;
            WritePng(std::string(dir) + "/" + info->test_suite_name() + "." + info->name() + "." +
                         std::to_string(_dumped++) + ".png",
                     picture.width, picture.height, picture.rgba, error);
        }
    }

    // The pixel a world point lands on in the last picture's camera.
    glm::ivec2 PixelOf(const glm::vec3& world) const {
        glm::vec2 pixel;
        EXPECT_TRUE(renderer->lastCamera().WorldToPixel(world, kWidth, kHeight, pixel));
        // The cast drops the fraction, giving the pixel that contains the point: 128.7 becomes
        // 128.
        return glm::ivec2(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
    }

    // Numbers the pictures within one test, so several Draw calls do not overwrite each other's
    // file; GoogleTest makes a new fixture object for each test, so it restarts at 0.
    int _dumped = 0;
    Engine engine;
    RenderSettings settings;
    MeshRegistry meshes;
    Camera* camera = nullptr;
    Color background = Color::FromBytes(20, 30, 60);
    std::unique_ptr<SceneRenderer> renderer;
    std::unique_ptr<RenderTarget> target;
};

}  // namespace orbitune::testing
