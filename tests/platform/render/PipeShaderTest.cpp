/*
 * Draws one pipe with the Orbitune/Pipe shader and checks where its two colours meet and how its
 * ring pattern scrolls. SetUp builds the pipe and its material once per test; each test then
 * changes material values and draws again. Pictures are compared with other pictures of the same
 * pipe, so the tests need no knowledge of the shader's exact shading.
 */
#include "RenderFixture.h"

#include <cmath>

namespace orbitune::testing {
namespace {

const Color kColourA = Color::FromBytes(230, 70, 120);
const Color kColourB = Color::FromBytes(60, 180, 220);

// Looking down a pipe of radius 4 and length 300 from just inside its mouth.
class PipeShaderTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        camera->transform().SetLocalPosition({0.0f, 0.0f, -2.0f});
        // The checks look up to 250 units down the pipe, so the far plane must lie beyond that.
        camera->farClipPlane = 1000.0f;
        material = std::make_shared<Material>("Orbitune/Pipe", "Pipe");
        material->SetFloat("_Pattern", 1.0f);
        material->SetFloat("_StripeCount", 40.0f);
        material->SetFloat("_StripeWidth", 0.3f);
        material->SetFloat("_Glow", 0.5f);
        Renderer* pipe = AddRenderer("Pipe", "pipe", material);
        pipe->transform().SetLocalScale({kRadius, kRadius, kLength});
    }

    // The pixel showing the wall `along` units down the pipe, at polar angle `degrees`.
    glm::ivec2 Wall(float along, float degrees) const {
        // The point is pulled in to 0.999 of the radius, just inside the wall. PixelOf uses the
        // last picture's camera, so something must have been drawn first.
        const float t = glm::radians(degrees);
        return PixelOf({kRadius * 0.999f * std::cos(t), kRadius * 0.999f * std::sin(t), along});
    }

    // Sets all three values on each call because the material keeps what the previous draw left in
    // it.
    Picture DrawWith(const Color& a, const Color& b, float split) {
        material->SetColor("_ColorA", a);
        material->SetColor("_ColorB", b);
        material->SetFloat("_SplitPoint", split);
        return Draw();
    }

    // The largest difference in any single channel, alpha included, from 0 to 255. Both pictures
    // must be the same size.
    static int MaxDifference(const Picture& x, const Picture& y) {
        int worst = 0;
        for (size_t i = 0; i < x.rgba.size(); ++i) {
            worst = std::max(worst, std::abs(int(x.rgba[i]) - int(y.rgba[i])));
        }
        return worst;
    }

    static constexpr float kRadius = 4.0f;
    static constexpr float kLength = 300.0f;
    std::shared_ptr<Material> material;
};

TEST_F(PipeShaderTest, ColourAFillsThePipeUpToTheSplitPoint) {
    // With both colours equal the split cannot show, so these two serve as references for each
    // pixel, stripes and glow included.
    const Picture allA = DrawWith(kColourA, kColourA, 300.0f);
    const Picture allB = DrawWith(kColourB, kColourB, 300.0f);
    struct Case {
        float split;
        float along;
        bool showsA;
    };
    // The split is in units along the pipe: at 60 the wall 40 units down shows A and at 90 shows
    // B. A split of 0 leaves no A, and 300 fills the whole length.
    const Case cases[] = {{0.0f, 8.0f, false},    {0.0f, 120.0f, false},   {60.0f, 8.0f, true},
                          {60.0f, 40.0f, true},   {60.0f, 90.0f, false},   {60.0f, 200.0f, false},
                          {150.0f, 120.0f, true}, {150.0f, 200.0f, false}, {300.0f, 8.0f, true},
                          {300.0f, 250.0f, true}};
    for (const Case& c : cases) {
        const Picture split = DrawWith(kColourA, kColourB, c.split);
        for (float degrees : {0.0f, 100.0f, 225.0f}) {
            const glm::ivec2 p = Wall(c.along, degrees);
            const Picture& reference = c.showsA ? allA : allB;
            const auto want = reference.At(p.x, p.y);
            EXPECT_TRUE(PixelIs(split, p.x, p.y, Color::FromBytes(want[0], want[1], want[2])))
                << "_SplitPoint " << c.split << ", " << c.along << " units down, at " << degrees;
        }
    }
}

TEST_F(PipeShaderTest, ScrollMovesThePatternAndStopsWhereItIs) {
    material->SetColor("_ColorA", kColourA);
    material->SetColor("_ColorB", kColourA);
    // Rings 1/40 of the pipe apart scrolling at half the pipe per second: one ring
    // spacing passes in 0.05 s.
    material->SetVector("_ScrollSpeed", {0.0f, 0.5f, 0.0f, 0.0f});
    const Picture start = Draw(0.0f);
    const Picture oneRingOn = Draw(0.05f);
    EXPECT_LE(MaxDifference(start, oneRingOn), 1) << "a whole ring spacing looks the same";
    // Scrolling adds up over draws: 0.05 s and 0.025 s at 0.5 per second give 0.0375 of the pipe,
    // or one and a half spacings from the start.
    const Picture halfRingOn = Draw(0.025f);
    EXPECT_GT(MaxDifference(start, halfRingOn), 40) << "half a spacing moves the rings";

    material->SetVector("_ScrollSpeed", {0.0f, 0.0f, 0.0f, 0.0f});
    // A full second passes at zero speed. An offset worked out as speed times total time would
    // jump back to the start here.
    const Picture stopped = Draw(1.0f);
    EXPECT_LE(MaxDifference(halfRingOn, stopped), 1) << "stopping keeps the texture where it is";
}

}  // namespace
}  // namespace orbitune::testing
